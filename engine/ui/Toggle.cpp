/*
 * Keeps a toggle's value, its graphic and its group in step. Value changes made here go through
 * set(), which may call the group, which in turn calls set() on the other toggles. A toggle is
 * listed in its group only while enabled, and conflicts are settled when it is enabled.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace eng {

void Toggle::onEnable() {
    Selectable::onEnable();
    if (ToggleGroup* g = group.get()) {
        g->registerToggle(*this);
        // Remembers the group actually joined, so onDisable() leaves the right one even if `group`
        // was reassigned meanwhile.
        registeredGroup_ = g;
        // Two toggles on in one exclusive group: the later one wins.
        if (isOn_) g->notifyToggleOn(*this);
    }
    showGraphic();
}

void Toggle::onDisable() {
    if (ToggleGroup* g = registeredGroup_.get()) g->unregisterToggle(*this);
    registeredGroup_ = nullptr;
    Selectable::onDisable();
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
    if (isOn_ == on) return;
    ToggleGroup* g = isActiveAndEnabled() ? group.get() : nullptr;
    if (g && !on && !g->allowSwitchOff && g->isActiveAndEnabled()) {
        // The last toggle on in an exclusive group stays on.
        bool other = false;
        for (Toggle* t : g->activeToggles()) other = other || t != this;
        if (!other) return;
    }
    // Must come before notifyToggleOn(): the others may switch off only because they find this one
    // already on. Their listeners run before this toggle's own, even when `notify` is false.
    isOn_ = on;
    if (g && on) g->notifyToggleOn(*this);
    showGraphic();
    if (notify) onValueChanged.invoke(on);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setCrossFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isUsable()) return;
    ToggleGroup* g = group.get();
    if (isOn_ && g && !g->allowSwitchOff) return;  // the exclusive group keeps one on
    setIsOn(!isOn_);
}

bool ToggleGroup::anyTogglesOn() const {
    for (const auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::setAllTogglesOff() {
    bool keep = allowSwitchOff;
    // Lifted for the loop, since otherwise the last toggle would refuse to go off.
    allowSwitchOff = true;
    auto copy = toggles_;
    for (const auto& r : copy)
        if (Toggle* t = r.get()) t->setIsOn(false);
    allowSwitchOff = keep;
}


void ToggleGroup::registerToggle(Toggle& t) {
    // Also drops references to toggles that no longer exist; registering twice has no effect.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return !r; }),
                   toggles_.end());
    for (const auto& r : toggles_)
        if (r.get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::unregisterToggle(Toggle& t) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [&](const Ref<Toggle>& r) { return !r || r.get() == &t; }),
                   toggles_.end());
}

void ToggleGroup::notifyToggleOn(Toggle& on) {
    // Iterates over a copy because listeners may enable or disable toggles, which changes
    // toggles_.
    auto copy = toggles_;
    for (const auto& r : copy)
        if (Toggle* t = r.get(); t && t != &on && t->isOn()) t->setIsOn(false);
}

}  // namespace eng
