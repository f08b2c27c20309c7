#pragma once
// The HUD anchors that flying effects of the battle need, gathered once when the manager starts:
// the coin counter "TextCoin", the effect parent "EffectParent", the base health group "househp" and
// the camera of "Main Camera". The first manager to start registers itself; another one that starts
// while it exists stays inert. With `_DontDestroyOnLoad` the registered manager survives scene loads
// (and keeps the anchors of its first scene).
#include "engine/core/Core.h"
#include "engine/render/Camera.h"

class ObjectManager : public eng::Component {
public:
    static inline eng::Ref<ObjectManager> instance;

    bool _DontDestroyOnLoad = false;
    eng::Ref<eng::Transform> heathUI;
    eng::Ref<eng::Transform> parentEffect;
    eng::Ref<eng::Transform> coinsUI;
    eng::Ref<eng::Camera> cameraEffect;

    static void describe(eng::TypeBuilder<ObjectManager>& t) {
        t.field("_DontDestroyOnLoad", &ObjectManager::_DontDestroyOnLoad)
            .field("heathUI", &ObjectManager::heathUI)
            .field("parentEffect", &ObjectManager::parentEffect)
            .field("coinsUI", &ObjectManager::coinsUI)
            .field("cameraEffect", &ObjectManager::cameraEffect);
    }

    void start() override;
};
