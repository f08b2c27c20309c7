#pragma once
// Plays an animator controller (states, clips, transitions; format in engine/anim/README.md) on its
// object: sprite frames go to the object's SpriteRenderer, transform keys to its local position,
// rotation about z and scale, and clip events call the named method on the object's components
// through the message system.
//
// Each frame, in the frame loop's Animation stage (after update and the routines), every enabled
// animator on an active object takes one step:
//   1. transitions: the any-state transitions, then the current state's, in data order; the first
//      whose conditions hold (and whose exit time has passed) is taken, at most one per step;
//   2. every trigger is cleared: one that fired a transition is consumed, and one that fired
//      none is dropped, so a trigger set while nothing listens for it (say, the current state's
//      own trigger again) cannot fire a stale transition later; triggers set after this point
//      (by clip events or later code) wait for the next step;
//   3. the state's time moves by the frame time × `speed` × the state's speed (the scaled clock,
//      so time scale 0 holds it; the unscaled clock with updateMode UnscaledTime); the pose at
//      the new time is applied; then the clip events whose time was passed fire, in time order,
//      once per loop (an event at 0 fires when the state is entered). An event that changes the
//      state, or disables or destroys the animator, ends the step.
// Becoming enabled (object activation included) loads the controller if its name changed, resets
// the parameters to their defaults and enters the default state at time 0.
//
// Names that are not in the controller (parameters, states) are refused with one warning per
// name. Times: stateTime() is seconds since the state was entered (times speed);
// normalizedTime() is that over the clip length, growing past 1 (the whole part counts loops;
// a clip that does not loop holds its last pose from 1 on).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationData.h"
#include "engine/core/Core.h"

namespace eng {

class SpriteRenderer;

enum class AnimatorUpdateMode : std::uint8_t { Normal, UnscaledTime };

class Animator : public Component {
public:
    std::string controller;  // assets/anim/<controller>.json
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    static void describe(TypeBuilder<Animator>& t) {
        t.field("controller", &Animator::controller)
            .field("speed", &Animator::speed)
            .enumField("updateMode", &Animator::updateMode,
                       {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
        t.handler("setTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::setTrigger));
        t.handler("resetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::resetTrigger));
        t.handler("play", static_cast<void (Animator::*)(std::string_view)>(&Animator::playState));
    }

    Animator();
    ~Animator() override;

    // The id of a parameter or state name, for the overloads that take one.
    static std::int32_t stringToHash(std::string_view name) { return animHash(name); }

    void setTrigger(std::string_view name);
    void setTrigger(std::int32_t id);
    void resetTrigger(std::string_view name);
    void resetTrigger(std::int32_t id);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, std::int32_t value);
    std::int32_t getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    // Whether a trigger is set and waiting for the next step.
    bool isTriggerSet(std::string_view name) const;

    // Enters a state at once (at `normalizedTime` of its clip); false (logged) when unknown.
    bool play(std::string_view state, float normalizedTime = 0);
    bool play(std::int32_t stateHash, float normalizedTime = 0);
    void playState(std::string_view state) { play(state); }

    // Loads another controller and enters its default state.
    void setController(std::string name);
    // Uses a controller built in code (AnimationLibrary::controllerFromJson, say); `controller`
    // then holds its name and is not loaded from a file.
    void setController(std::shared_ptr<const AnimatorController> data);
    const AnimatorController* controllerData() const { return ctrl_.get(); }
    bool hasController() const { return ctrl_ != nullptr; }

    const std::string& currentStateName() const;  // "" without a controller
    std::int32_t currentStateHash() const;
    bool isInState(std::string_view state) const { return currentStateName() == state; }
    float stateTime() const { return time_; }
    float normalizedTime() const;
    const AnimationClip* currentClip() const;

    // One animation step of `seconds` (before speed); the Animation hook calls it.
    void advance(float seconds);

    void onEnable() override;
    void onDisable() override;

    // Steps every enabled animator (the hook does this with the frame's deltas).
    static void stepAll(float scaledDelta, float unscaledDelta);
    // Adds the Animation hook once; enabling an animator does it too.
    static void install();
    static std::size_t activeCount();

private:
    int param(std::string_view name, AnimParamType type, const char* op) const;
    int param(std::int32_t id, AnimParamType type, const char* op) const;
    void warnOnce(const std::string& key, const std::string& text) const;
    void ensureLoaded();
    void resetToDefaults();
    void enter(int state, float normalizedTime);
    bool conditionsHold(const AnimTransition& t) const;
    bool takeTransition();
    void applyPose();
    void fireEvents(float from, float to, bool includeFrom);

    std::shared_ptr<const AnimatorController> ctrl_;
    std::string loadedName_;
    bool loadTried_ = false;
    std::vector<float> params_;
    int state_ = -1;
    float time_ = 0;
    bool fresh_ = false;         // entered and not stepped yet: an event at the entry time fires
    std::uint64_t entered_ = 0;  // counts state entries, so events can tell the state changed
    int lastSprite_ = -2;
    Ref<SpriteRenderer> sprite_;
    mutable std::vector<std::string> warned_;
    int registryIndex_ = -1;
};

}  // namespace eng
