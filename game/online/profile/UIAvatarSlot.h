#pragma once
// One slot of the profile editor's avatar list: a picture, a focus ring and a button.
#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

class UIAvatar;

class UIAvatarSlot : public eng::Component {
public:
    eng::Ref<eng::Button> button;
    eng::Ref<eng::UIImage> avatar;
    eng::Ref<eng::GameObject> forcused;
    std::int32_t index = 0;
    std::string eventName;
    eng::Ref<eng::TextBase> label;
    eng::Ref<eng::Toggle> Toggle;

    static void describe(eng::TypeBuilder<UIAvatarSlot>& t);

    void setForcused(bool isForcused);
    void setToggleForcused();
    void SendEventIndex();
    void SetLabel(const std::string& labelText);

    // The editor's binding of this slot's click (run-time): set again only when it changes, so
    // the per-frame pass allocates nothing in the steady state.
    const UIAvatar* boundEditor = nullptr;
    std::int32_t boundIndex = -1;
};
