/*
 * Runs state-machine animation for the enabled animators, which share one process-wide list that a
 * frame hook walks. A step picks at most one transition, clears triggers, moves the state's time,
 * writes the pose to the sprite and transform, then sends the clip events passed. Every way into a
 * state goes through enter, which restarts the time and bumps a counter, and that counter is how
 * event dispatch notices a change made by a handler. Parameters live in one float array indexed
 * like the controller's parameter list, so the array is rebuilt whenever the controller changes.
 * Event handlers may disable or destroy animators mid-walk, so list slots are emptied then and
 * closed up afterwards.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

namespace {

// Each listed animator keeps its own slot number in registryIndex_, so whatever moves an entry
// must update that number too.
struct Registry {
    std::vector<Animator*> list;  // enabled animators, in the order enabled; null = left mid-step
    // A depth count and not a flag, since an event handler could call stepAll again; only the
    // outermost call may close the holes.
    int stepping = 0;
    bool holes = false;
    bool installed = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Limits how far back a looping clip's events are replayed after one long step, so a very short
// clip cannot flood its handlers.
constexpr int kMostLoopsPerStep = 64;

template <class V>
V sample(const std::vector<AnimKey<V>>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].time) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            float span = b.time - a.time;
            float f = span > 0 ? (t - a.time) / span : 1.0f;
            return a.value + (b.value - a.value) * f;
        }
    }
    return keys.back().value;
}

const char* paramTypeName(AnimParamType t) {
    switch (t) {
        case AnimParamType::Trigger: return "trigger";
        case AnimParamType::Bool: return "bool";
        case AnimParamType::Int: return "int";
        case AnimParamType::Float: return "float";
    }
    return "?";
}

}  // namespace

Animator::Animator() = default;

Animator::~Animator() {
    Registry& r = registry();
    // After onDisable the index is -1 and there is nothing to do. Otherwise the slot is emptied,
    // not erased, because a step may be walking the list; the next stepAll closes the gap.
    if (registryIndex_ >= 0 && registryIndex_ < static_cast<int>(r.list.size()) && r.list[registryIndex_] == this) {
        r.list[registryIndex_] = nullptr;
        r.holes = true;
    }
}

// ---- registry and hook ----

void Animator::install() {
    Registry& r = registry();
    if (r.installed) return;
    r.installed = true;
    Engine::addHook(FrameStage::Animation, [] { Animator::stepAll(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

std::size_t Animator::activeCount() {
    Registry& r = registry();
    // Emptied slots stay in the list until a step ends, so the list's size alone would count too
    // many.
    return static_cast<std::size_t>(std::count_if(r.list.begin(), r.list.end(), [](Animator* a) { return a != nullptr; }));
}

void Animator::stepAll(float scaledDelta, float unscaledDelta) {
    Registry& r = registry();
    r.stepping++;
    // Animators enabled during the step (by an event) take their first step next frame.
    std::size_t count = r.list.size();
    // Walks by index up to a count taken beforehand: a handler that enables an animator appends to
    // the list, and the reallocation would break iterators.
    for (std::size_t i = 0; i < count; ++i) {
        Animator* a = r.list[i];
        if (!a) continue;
        // An exception leaving one animator's step is logged here, so the others still step and
        // the depth count below is still lowered.
        try {
            a->advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDelta : scaledDelta);
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in Animator step: ") + e.what());
        } catch (...) {
            Log::error("Exception in Animator step");
        }
    }
    r.stepping--;
    // Slides the live entries down in order and renumbers them: A, null, C becomes A, C, with C's
    // index going from 2 to 1. Writing never overtakes reading, so this can be done in place.
    if (r.stepping == 0 && r.holes) {
        std::size_t out = 0;
        for (Animator* a : r.list)
            if (a) {
                a->registryIndex_ = static_cast<int>(out);
                r.list[out++] = a;
            }
        r.list.resize(out);
        r.holes = false;
    }
}

void Animator::onEnable() {
    install();
    Registry& r = registry();
    if (registryIndex_ < 0) {
        registryIndex_ = static_cast<int>(r.list.size());
        r.list.push_back(this);
    }
    // Loading resets only when the controller name is new; the explicit reset covers re-enabling
    // with the same controller. Parameters set while disabled are therefore lost on enabling.
    ensureLoaded();
    resetToDefaults();
}

void Animator::onDisable() {
    Registry& r = registry();
    if (registryIndex_ >= 0 && registryIndex_ < static_cast<int>(r.list.size()) && r.list[registryIndex_] == this) {
        // Erasing during a step would shift the later animators down and make the walk skip one,
        // so the slot is only emptied then.
        if (r.stepping > 0) {
            r.list[registryIndex_] = nullptr;
            r.holes = true;
        } else {
            r.list.erase(r.list.begin() + registryIndex_);
            for (std::size_t i = static_cast<std::size_t>(registryIndex_); i < r.list.size(); ++i)
                if (r.list[i]) r.list[i]->registryIndex_ = static_cast<int>(i);
        }
    }
    // Lets a later onEnable append a new slot. If that happens within the same step, the slot lies
    // past the walk's count and waits for the next one.
    registryIndex_ = -1;
}

// ---- controller ----

void Animator::ensureLoaded() {
    // Runs at each step and setter, so it must be cheap. loadTried_ also remembers a failed load,
    // which is not tried again until the name changes.
    if (loadTried_ && loadedName_ == controller) return;
    loadTried_ = true;
    loadedName_ = controller;
    ctrl_ = controller.empty() ? nullptr : AnimationLibrary::controller(controller);
    state_ = -1;
    params_.clear();
    if (ctrl_) resetToDefaults();
}

void Animator::setController(std::string name) {
    // Naming the controller that is already loaded changes nothing: the current state and
    // parameters stay.
    controller = std::move(name);
    ensureLoaded();
}

void Animator::setController(std::shared_ptr<const AnimatorController> data) {
    ctrl_ = std::move(data);
    controller = ctrl_ ? ctrl_->name : std::string();
    // Recording the name as already loaded makes ensureLoaded keep this data instead of looking
    // for a file of that name.
    loadedName_ = controller;
    loadTried_ = true;
    state_ = -1;
    params_.clear();
    resetToDefaults();
}

void Animator::resetToDefaults() {
    if (!ctrl_) return;
    // Keeps params_ the same length as the parameter list, which the unchecked indexing elsewhere
    // relies on. Triggers start unset whatever their default says.
    params_.assign(ctrl_->parameters.size(), 0.0f);
    for (std::size_t i = 0; i < ctrl_->parameters.size(); ++i)
        if (ctrl_->parameters[i].type != AnimParamType::Trigger) params_[i] = ctrl_->parameters[i].defaultValue;
    enter(ctrl_->defaultState, 0);
}

const std::string& Animator::currentStateName() const {
    // The function returns a reference, so the empty result has to outlive the call.
    static const std::string none;
    return ctrl_ && state_ >= 0 ? ctrl_->states[static_cast<std::size_t>(state_)].name : none;
}

std::int32_t Animator::currentStateHash() const {
    return ctrl_ && state_ >= 0 ? ctrl_->states[static_cast<std::size_t>(state_)].hash : 0;
}

const AnimationClip* Animator::currentClip() const {
    return ctrl_ && state_ >= 0 ? ctrl_->states[static_cast<std::size_t>(state_)].clip.get() : nullptr;
}

float Animator::normalizedTime() const {
    const AnimationClip* clip = currentClip();
    if (!clip) return 0;
    if (clip->length > 0) return time_ / clip->length;
    // A clip without length counts as unplayed until its first step and finished after it. An exit
    // time of 1 therefore holds the state for one step and lets it go on the second.
    return fresh_ ? 0.0f : 1.0f;
}

// ---- parameters ----

void Animator::warnOnce(const std::string& key, const std::string& text) const {
    // The list of keys is not cleared with the controller, so a name already warned about stays
    // quiet on this animator even after another controller is set.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::warning(text);
}

// Resolves a name to its index in params_, or -1 after a warning when there is no controller, no
// such parameter or another type. Callers turn -1 into a no-op or a zero value.
int Animator::param(std::string_view name, AnimParamType type, const char* op) const {
    if (!ctrl_) {
        warnOnce("?controller", "Animator on " + gameObject().name() + ": no controller loaded (" + op + " \"" +
                                    std::string(name) + "\")");
        return -1;
    }
    int i = ctrl_->findParameter(name);
    if (i < 0) {
        warnOnce(std::string(name), "Animator on " + gameObject().name() + ": parameter \"" + std::string(name) +
                                        "\" does not exist in " + ctrl_->name);
        return -1;
    }
    if (ctrl_->parameters[static_cast<std::size_t>(i)].type != type) {
        // The operation is part of the key, so a wrong setBool and a wrong getBool on one
        // parameter each get their warning.
        warnOnce(std::string(name) + "?" + op, "Animator on " + gameObject().name() + ": parameter \"" +
                                                  std::string(name) + "\" is not a " + paramTypeName(type));
        return -1;
    }
    return i;
}

int Animator::param(std::int32_t id, AnimParamType type, const char* op) const {
    // An unknown id is passed on as text such as "#42", so that the name overload does the
    // warning. A known id goes on by its name, which keeps the type check in one place.
    if (!ctrl_) return param(std::string_view("#" + std::to_string(id)), type, op);
    int i = ctrl_->findParameter(id);
    if (i < 0) return param(std::string_view("#" + std::to_string(id)), type, op);
    return param(std::string_view(ctrl_->parameters[static_cast<std::size_t>(i)].name), type, op);
}

void Animator::setTrigger(std::string_view name) {
    // The setters load the controller first, so they work before the animator is enabled; the
    // getters do not load.
    ensureLoaded();
    if (int i = param(name, AnimParamType::Trigger, "setTrigger"); i >= 0) params_[static_cast<std::size_t>(i)] = 1;
}

void Animator::setTrigger(std::int32_t id) {
    ensureLoaded();
    if (int i = param(id, AnimParamType::Trigger, "setTrigger"); i >= 0) params_[static_cast<std::size_t>(i)] = 1;
}

void Animator::resetTrigger(std::string_view name) {
    ensureLoaded();
    if (int i = param(name, AnimParamType::Trigger, "resetTrigger"); i >= 0) params_[static_cast<std::size_t>(i)] = 0;
}

void Animator::resetTrigger(std::int32_t id) {
    ensureLoaded();
    if (int i = param(id, AnimParamType::Trigger, "resetTrigger"); i >= 0) params_[static_cast<std::size_t>(i)] = 0;
}

bool Animator::isTriggerSet(std::string_view name) const {
    // Unlike the other getters this one asks quietly: an unknown name or another type is just
    // false.
    if (!ctrl_) return false;
    int i = ctrl_->findParameter(name);
    return i >= 0 && ctrl_->parameters[static_cast<std::size_t>(i)].type == AnimParamType::Trigger &&
           params_[static_cast<std::size_t>(i)] != 0;
}

void Animator::setBool(std::string_view name, bool value) {
    ensureLoaded();
    if (int i = param(name, AnimParamType::Bool, "setBool"); i >= 0) params_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
    int i = param(name, AnimParamType::Bool, "getBool");
    return i >= 0 && params_[static_cast<std::size_t>(i)] != 0;
}

void Animator::setInteger(std::string_view name, std::int32_t value) {
    ensureLoaded();
    if (int i = param(name, AnimParamType::Int, "setInteger"); i >= 0)
        params_[static_cast<std::size_t>(i)] = static_cast<float>(value);
}

std::int32_t Animator::getInteger(std::string_view name) const {
    int i = param(name, AnimParamType::Int, "getInteger");
    // Integers are held as floats, so whole numbers are exact up to 16777216 either side of zero.
    return i >= 0 ? static_cast<std::int32_t>(params_[static_cast<std::size_t>(i)]) : 0;
}

void Animator::setFloat(std::string_view name, float value) {
    ensureLoaded();
    if (int i = param(name, AnimParamType::Float, "setFloat"); i >= 0) params_[static_cast<std::size_t>(i)] = value;
}

float Animator::getFloat(std::string_view name) const {
    int i = param(name, AnimParamType::Float, "getFloat");
    return i >= 0 ? params_[static_cast<std::size_t>(i)] : 0.0f;
}

// ---- states ----

bool Animator::play(std::string_view stateName, float normalizedTime) {
    ensureLoaded();
    if (!ctrl_) {
        warnOnce("?play", "Animator on " + gameObject().name() + ": no controller loaded (play \"" +
                              std::string(stateName) + "\")");
        return false;
    }
    int s = ctrl_->findState(stateName);
    if (s < 0) {
        warnOnce("state:" + std::string(stateName), "Animator on " + gameObject().name() + ": state \"" +
                                                        std::string(stateName) + "\" does not exist in " + ctrl_->name);
        return false;
    }
    // The state is entered again even when it is already the current one, which restarts it.
    enter(s, normalizedTime);
    return true;
}

bool Animator::play(std::int32_t stateHash, float normalizedTime) {
    ensureLoaded();
    int s = ctrl_ ? ctrl_->findState(stateHash) : -1;
    // The name overload logs the unknown hash, or the missing controller, and returns false.
    if (s < 0) return play(std::string_view("#" + std::to_string(stateHash)), normalizedTime);
    enter(s, normalizedTime);
    return true;
}

void Animator::enter(int state, float normalizedTime) {
    if (!ctrl_ || state < 0 || state >= static_cast<int>(ctrl_->states.size())) return;
    state_ = state;
    const AnimationClip& clip = *ctrl_->states[static_cast<std::size_t>(state)].clip;
    // A negative, infinite or NaN start becomes 0. Values above 1 are kept: 1.25 on a 2 second
    // clip starts at 2.5 s, which a looping state shows as 0.5 s.
    float n = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0.0f;
    time_ = n * clip.length;
    fresh_ = true;
    ++entered_;
    // No sprite index equals -2, so the new state's frame is written even if it has the same index
    // as the last one.
    lastSprite_ = -2;
    // Posing here shows the new state at once, without waiting for the next step.
    applyPose();
}

// All conditions must hold, so a transition without conditions always passes. Triggers and bools
// are both tested as non-zero.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = params_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.op) {
            case AnimConditionOp::If: ok = v != 0; break;
            case AnimConditionOp::IfNot: ok = v == 0; break;
            case AnimConditionOp::Greater: ok = v > c.threshold; break;
            case AnimConditionOp::Less: ok = v < c.threshold; break;
            case AnimConditionOp::Equals: ok = v == c.threshold; break;
            case AnimConditionOp::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::takeTransition() {
    for (const AnimTransition& t : ctrl_->anyState) {
        // Without this check an any-state transition on a bool would re-enter its target at every
        // step while the bool stays true, and the clip would never get past its start.
        if (t.to == state_ && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
        if (conditionsHold(t)) {
            enter(t.to, 0);
            return true;
        }
    }
    if (state_ < 0) return false;
    for (const AnimTransition& t : ctrl_->states[static_cast<std::size_t>(state_)].transitions) {
        // Compares the time reached by the previous step, since transitions run before time moves.
        // With exit time 1 on a 2 second clip, the step that reaches 2 s still plays this state
        // and the next one may leave it.
        if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
        if (conditionsHold(t)) {
            enter(t.to, 0);
            return true;
        }
    }
    return false;
}

void Animator::advance(float seconds) {
    ensureLoaded();
    if (!ctrl_ || state_ < 0) return;
    takeTransition();
    // Every trigger has had its chance in this step: used or not, it is gone.
    for (std::size_t i = 0; i < ctrl_->parameters.size(); ++i)
        if (ctrl_->parameters[i].type == AnimParamType::Trigger) params_[i] = 0;

    // Looked up after the transition, so the time that follows is played at the new state's speed.
    const AnimState& st = ctrl_->states[static_cast<std::size_t>(state_)];
    // A step of zero or invalid length adds no time, yet it still takes transitions, clears
    // triggers and fires events at the entry time.
    float dt = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    float rate = std::isfinite(speed) && speed > 0 ? speed : 0.0f;
    float from = time_;
    time_ += dt * rate * st.speed;
    bool includeFrom = fresh_;
    // Cleared before the events go out: a handler that enters another state sets it again, and
    // clearing it later would lose that state's entry events.
    fresh_ = false;
    applyPose();
    // Must stay last, because a handler may destroy this animator and no member can be touched
    // afterwards.
    fireEvents(from, time_, includeFrom);
}

void Animator::applyPose() {
    const AnimationClip* clip = currentClip();
    if (!clip) return;
    const AnimState& st = ctrl_->states[static_cast<std::size_t>(state_)];
    float t = time_;
    // The state's loop flag decides, not the clip's. At 2.5 s in a 1 second clip a looping state
    // shows 0.5 s and any other holds 1 s.
    if (clip->length > 0) t = st.loop ? std::fmod(time_, clip->length) : std::min(time_, clip->length);
    else t = 0;

    if (!clip->sprites.empty()) {
        int idx = clip->spriteIndexAt(t);
        // Writes only when the frame changes, so a sprite set by other code stays until the next
        // frame change.
        if (idx >= 0 && idx != lastSprite_) {
            SpriteRenderer* sr = sprite_.get();
            if (!sr) {
                sr = getComponent<SpriteRenderer>();
                sprite_ = sr;
            }
            // Without a renderer lastSprite_ is left alone, so the frame is tried again at the
            // next pose and appears once a renderer exists.
            if (sr) {
                sr->sprite = clip->sprites[static_cast<std::size_t>(idx)].sprite;
                lastSprite_ = idx;
            }
        }
    }
    Transform& tr = transform();
    // Only tracks with keys are written; a clip without position keys leaves the position to other
    // code, and likewise for rotation and scale.
    if (!clip->positions.empty()) tr.setLocalPosition(sample(clip->positions, t));
    // Angles are blended as plain numbers, not by the shortest way: halfway from 350 to 10 is 180.
    if (!clip->rotations.empty()) tr.setLocalRotation(Quat::euler(0, 0, sample(clip->rotations, t)));
    if (!clip->scales.empty()) tr.setLocalScale(sample(clip->scales, t));
}

void Animator::fireEvents(float from, float to, bool includeFrom) {
    const AnimationClip* clip = currentClip();
    if (!clip || clip->events.empty()) return;
    const AnimState& st = ctrl_->states[static_cast<std::size_t>(state_)];
    const float len = clip->length;
    Ref<Animator> self(this);
    // Comparing the entry count and not the state index also catches a handler that re-enters the
    // same state.
    const std::uint64_t entry = entered_;
    // Sends one event and tells whether the loop may go on. On false the caller must return at
    // once, without touching the clip or state again, as the handler may have replaced the
    // controller or destroyed the animator. self is tested first because the other checks read
    // members.
    auto fire = [&](const AnimEvent& e) {
        eng::sendMessage(gameObject(), e.method, e.arg(),
                    e.required ? SendMessageOptions::RequireReceiver : SendMessageOptions::DontRequireReceiver);
        // The handler may have changed the state or ended this animator.
        return self.get() != nullptr && entered_ == entry && isActiveAndEnabled();
    };
    // The window leaves out its start and includes its end, so an event exactly on a step boundary
    // fires once: at 0.5 it belongs to the step 0.4 to 0.5 and not to the one starting at 0.5. On
    // the first step after entry the start counts too.
    auto due = [&](float at) { return (at > from || (includeFrom && at >= from)) && at <= to; };

    if (len <= 0) {  // a clip of no length: its events fire once, on entry
        if (!includeFrom) return;
        for (const AnimEvent& e : clip->events)
            if (!fire(e)) return;
        return;
    }
    if (!st.loop) {
        // Time keeps growing past the end of a clip that does not loop, so events placed after its
        // length are held back here.
        float end = std::min(to, len);
        for (const AnimEvent& e : clip->events)
            if (due(e.time) && e.time <= end && !fire(e)) return;
        return;
    }
    // A looping clip: the events of every loop passed through, in time order.
    auto first = static_cast<long long>(std::floor(from / len));
    // For a 1 second clip going from 0.9 to 1.2, the loops are 0 and 1. An event at 0.95 fires in
    // loop 0, then one at 0.1 fires in loop 1, as 1.1.
    auto last = static_cast<long long>(std::floor(to / len));
    // Drops the oldest loops: a 0.5 second clip moved from 0 to 50 s has last = 100, so first
    // becomes 36 and the events of the loops before that are skipped.
    if (last - first > kMostLoopsPerStep) first = last - kMostLoopsPerStep;
    for (long long k = first; k <= last; ++k) {
        float base = static_cast<float>(k) * len;
        for (const AnimEvent& e : clip->events)
            if (due(base + e.time) && !fire(e)) return;
    }
}

}  // namespace eng
