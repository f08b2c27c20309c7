#pragma once
// Toggle: an on/off switch. A click flips `isOn`; every change of isOn (click or setIsOn) calls
// `onValueChanged` with the new value: code listeners receive the bool, scene data entries their
// fixed argument (the game binds the toggle's own object), or 1/0 as an int for entries marked
// "dynamic". `graphic` (the check mark) shows while on. `group` makes toggles exclusive: turning
// one on turns the others off; with the group's `allowSwitchOff` off, a click cannot turn the
// last one off.
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace eng {

class ToggleGroup;

// A call list passing a bool.
class CallListBool : public CallList {
public:
    using CallList::addListener;
    using CallList::invoke;
    ListenerId addListener(std::function<void(bool)> fn) {
        if (!fn) return 0;
        return addRaw([f = std::move(fn)](const MessageArg* a) { f(a && a->i != 0); });
    }
    void invoke(bool value) {
        MessageArg m(static_cast<std::int32_t>(value ? 1 : 0));
        invokeWith(&m);
    }
};

class Toggle : public Selectable, public PointerClickHandler {
public:
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    CallListBool onValueChanged;

    static void describe(TypeBuilder<Toggle>& t) {
        t.base<Selectable>();
        t.field("isOn", &Toggle::isOn_)
            .field("graphic", &Toggle::graphic)
            .field("group", &Toggle::group)
            .field("onValueChanged", &Toggle::onValueChanged);
    }

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);             // calls onValueChanged when it changes
    void setIsOnWithoutNotify(bool on);

    void onEnable() override;
    void onDisable() override;
    void onPointerClick(PointerEventData& e) override;

private:
    void set(bool on, bool notify);
    void showGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> registeredGroup_;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    static void describe(TypeBuilder<ToggleGroup>& t) { t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

    bool anyTogglesOn() const;
    void setAllTogglesOff();
    // The toggles that are on (snapshot).
    std::vector<Toggle*> activeToggles() const;

    // Toggle use.
    void registerToggle(Toggle& t);
    void unregisterToggle(Toggle& t);
    void notifyToggleOn(Toggle& t);  // turns the others off

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace eng
