/*
 * Gives an avatar slot its small display actions. The profile editor drives the ring, the picture
 * and the click binding from its own frame step, while the toggle, event and label methods are
 * registered as handlers for scene bindings.
 */
#include "game/online/profile/UIAvatarSlot.h"

#include "engine/base/Log.h"
#include "engine/services/EventHub.h"
#include "game/online/score/ScoreServer.h"

// `boundEditor` and `boundIndex` are left out, as they hold run-time state that the editor sets.
void UIAvatarSlot::describe(eng::TypeBuilder<UIAvatarSlot>& t) {
    t.field("button", &UIAvatarSlot::button)
        .field("avatar", &UIAvatarSlot::avatar)
        .field("forcused", &UIAvatarSlot::forcused)
        .field("index", &UIAvatarSlot::index)
        .field("eventName", &UIAvatarSlot::eventName)
        .field("label", &UIAvatarSlot::label)
        .field("Toggle", &UIAvatarSlot::Toggle);
    t.handler("setToggleForcused", &UIAvatarSlot::setToggleForcused)
        .handler("SendEventIndex", &UIAvatarSlot::SendEventIndex)
        .handler("SetLabel", &UIAvatarSlot::SetLabel);
}

// The editor calls this for its slots every frame, so the ring is switched only when its state
// differs.
void UIAvatarSlot::setForcused(bool isForcused) {
    if (auto* f = forcused.get(); f && f->activeSelf() != isForcused) f->setActive(isForcused);
}

// Only turns the toggle on; nothing here turns it off.
void UIAvatarSlot::setToggleForcused() {
    if (auto* t = Toggle.get()) t->setIsOn(true);
}

// Sends the registered `index` field, not `boundIndex`; the editor's own selection does not pass
// through this event.
void UIAvatarSlot::SendEventIndex() {
    eng::EventHub::get().raise(eventName, index);
    eng::Log::info(eventName + ":" + ScoreServer::decimal(index));
}

void UIAvatarSlot::SetLabel(const std::string& labelText) {
    if (auto* l = label.get()) l->text = labelText;
}
