/*
 * Looks up the anchors by name at start; one that is absent is logged and left null, and the
 * manager still registers.
 */
#include "game/battle/ObjectManager.h"

#include "engine/base/Log.h"

namespace {
eng::Transform* anchor(const char* name) {
    eng::GameObject* o = eng::GameObject::find(name);
    if (!o) eng::Log::warning(std::string("ObjectManager: no anchor \"") + name + "\" in the scene");
    return o ? &o->transform() : nullptr;
}
}  // namespace

void ObjectManager::start() {
    if (instance) return;
    coinsUI = anchor("TextCoin");
    parentEffect = anchor("EffectParent");
    eng::Transform* cam = anchor("Main Camera");
    cameraEffect = cam ? cam->gameObject().getComponent<eng::Camera>() : nullptr;
    heathUI = anchor("househp");
    // Set after the lookups, so whoever sees an instance finds the anchors already filled in.
    instance = this;
    if (_DontDestroyOnLoad) eng::dontDestroyOnLoad(gameObject());
}
