/*
 * Keeps all tweens in one static list and moves each live one forward once per frame. The factory
 * functions build a state from a `begin` callback that prepares the start and an `apply` callback
 * that writes an eased value, and return its id as the handle. Tween::step passes the frame's
 * delta to advance(), which spends the delay, calls `begin` once, counts loops and ends in
 * finish(). Ended states are only flagged; sweep() erases them when no step is running, so
 * callbacks may add or kill tweens during a step.
 */
#include "engine/fx/Tween.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/fx/EffectMath.h"

namespace eng {

namespace {

struct TweenState {
    std::uint64_t id = 0;
    Ref<Object> target;
    // Tells a tween that never had a target from one whose target is gone: both read null, but
    // only the second must end.
    bool hasTarget = false;
    float duration = 0;
    float delayLeft = 0;
    float elapsed = 0;  // within the current loop
    Ease curve = Ease::OutQuad;
    bool unscaled = false;
    int loops = 1;  // -1: endless
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    bool started = false;
    bool ended = false;
    std::function<void(Object*)> begin;          // reads the start value
    std::function<void(Object*, float)> apply;  // eased progress (Back and Elastic overshoot)
    std::function<void()> onComplete;
};

struct TweenWorld {
    std::vector<std::unique_ptr<TweenState>> tweens;
    std::uint64_t nextId = 1;
    // Depth of running step() calls. Above 0 nothing may be erased, since step() walks the list by
    // index. A count stays right even when a callback calls step() itself.
    int stepping = 0;
    bool installed = false;
};

TweenWorld& world() {
    static TweenWorld w;
    return w;
}

// Id 0 belongs to a default handle and is never given out. A tween flagged but not yet swept reads
// as null, so handles see the end at once.
TweenState* findTween(std::uint64_t id) {
    if (id == 0) return nullptr;
    for (auto& t : world().tweens)
        if (t->id == id) return t->ended ? nullptr : t.get();
    return nullptr;
}

void sweep() {
    auto& w = world();
    if (w.stepping > 0) return;
    w.tweens.erase(std::remove_if(w.tweens.begin(), w.tweens.end(), [](const auto& t) { return t->ended; }),
                   w.tweens.end());
}

// Runs a callback and logs what it throws. An exception that got out of step() would skip the
// decrement of `stepping`, and no later sweep would erase anything.
template <class F>
void guarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in a tween ") + what + ": " + e.what());
    } catch (...) {
        Log::error(std::string("Exception in a tween ") + what);
    }
}

// The target, or null when the tween has one and it is gone.
bool resolve(TweenState& s, Object*& target) {
    target = s.hasTarget ? s.target.get() : nullptr;
    return !s.hasTarget || target != nullptr;
}

bool backwards(const TweenState& s) { return s.loopType == LoopType::Yoyo && (s.loopsDone % 2) == 1; }

// Yoyo flips the progress before easing, so a returning loop retraces the same curve: a quarter
// into the second loop, ease() gets 0.75 instead of 0.25.
void applyAt(TweenState& s, Object* target, float rawProgress) {
    float p = backwards(s) ? 1.0f - rawProgress : rawProgress;
    float e = ease(s.curve, p);
    guarded("step", [&] { s.apply(target, e); });
}

// An even number of Yoyo loops ends back at the start: 2 loops give 0, 3 give 1. An endless tween
// has no last loop, so completing it goes to 1.
float finalProgress(const TweenState& s) {
    return (s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0) ? 0.0f : 1.0f;
}

// Ends `s`; with `complete` sets the goal and calls onComplete. The state stays in the list
// (flagged) until the next sweep.
void finish(TweenState& s, bool complete) {
    // Set before any callback runs, so one that kills or completes this same tween finds nothing
    // and cannot finish it twice.
    s.ended = true;
    if (!complete) return;
    Object* target = nullptr;
    if (!resolve(s, target)) return;  // the target is gone: end quietly
    // Completed before its first step, perhaps still in its delay: `begin` must run anyway,
    // because `apply` relies on what it prepares.
    if (!s.started) {
        s.started = true;
        guarded("start", [&] { s.begin(target); });
    }
    float e = ease(s.curve, finalProgress(s));
    guarded("step", [&] { s.apply(target, e); });
    if (s.onComplete) {
        // Moved to a local because the callback may kill another tween. Outside a step that sweeps
        // the list and destroys this state, and the function has to outlive it.
        auto fn = std::move(s.onComplete);
        s.onComplete = nullptr;
        guarded("onComplete", fn);
    }
}

void advance(TweenState& s, float dt) {
    Object* target = nullptr;
    if (!resolve(s, target)) {
        s.ended = true;
        return;
    }
    // The negated test also turns NaN into 0. A step of 0 still goes on, so an undelayed tween
    // reads its start value even while time is stopped.
    if (!(dt > 0)) dt = 0;
    if (s.delayLeft > 0) {
        s.delayLeft -= dt;
        if (s.delayLeft > 0) return;
        // Carries the overshoot into the first loop: with 0.1 s of delay left and a frame of 0.25
        // s, the tween starts 0.15 s in.
        dt = -s.delayLeft;
        s.delayLeft = 0;
    }
    if (!s.started) {
        s.started = true;
        guarded("start", [&] { s.begin(target); });
        if (!resolve(s, target)) {
            s.ended = true;
            return;
        }
    }
    s.elapsed += dt;
    if (s.duration <= 0) s.elapsed = 0;
    // Whole loops that ended in this step (a long frame may cover several short loops).
    while (s.duration <= 0 || s.elapsed >= s.duration) {
        bool last = s.loops >= 0 && s.loopsDone + 1 >= s.loops;
        if (last) {
            s.loopsDone = std::max(0, s.loops - 1);
            finish(s, true);
            return;
        }
        s.loopsDone++;
        // A finite tween of no length passes here too and uses up one loop per step: with 3 loops
        // it completes at its third step.
        if (s.duration <= 0) {  // an endless tween of no length just sits at its goal
            applyAt(s, target, 1.0f);
            return;
        }
        // Keeps the rest so that looping does not drift: 1.2 s into an endless tween of 0.5 s, two
        // loops come off and the remaining 0.2 s gives a progress of 0.4.
        s.elapsed -= s.duration;
    }
    applyAt(s, target, s.elapsed / s.duration);
}

// Takes ownership and hands out the id. Ids only grow, so the handle of an ended tween can't match
// a later one.
TweenHandle add(std::unique_ptr<TweenState> s) {
    Tween::install();
    auto& w = world();
    s->id = w.nextId++;
    TweenHandle h(s->id);
    w.tweens.push_back(std::move(s));
    return h;
}

std::unique_ptr<TweenState> make(Object* target, float duration) {
    auto s = std::make_unique<TweenState>();
    if (target) {
        s->target = target;
        s->hasTarget = true;
    }
    s->duration = duration > 0 ? duration : 0;
    return s;
}

// The reach goes one way: a Transform doesn't find the tweens owned by its GameObject. A tween
// whose target is gone matches nothing.
bool sameTarget(const TweenState& s, const Object& target) {
    Object* t = s.target.get();
    if (!t) return false;
    if (t == &target) return true;
    // A GameObject reaches the tweens of its transform.
    if (target.objectKind() == ObjectKind::GameObject)
        return t == &static_cast<const GameObject&>(target).transform();
    return false;
}

// Ends every live tween that `match` picks (completing it first if asked) and counts them.
template <class Match>
int killWhere(Match match, bool complete) {
    auto& w = world();
    // Ids are gathered first because finish() runs callbacks that may add to the list or sweep it.
    // Each is looked up again, so a tween ended by another one's onComplete is not counted.
    std::vector<std::uint64_t> ids;
    for (auto& t : w.tweens)
        if (!t->ended && match(*t)) ids.push_back(t->id);
    int n = 0;
    for (std::uint64_t id : ids)
        if (TweenState* s = findTween(id)) {
            finish(*s, complete);
            ++n;
        }
    sweep();
    return n;
}

// A tween that takes a transform value from where it is at the start to `to`: `get` reads it,
// `set` writes it and `mix` blends the two ends; the last step writes `to` itself.
template <class T, class Get, class Set, class Mix>
TweenHandle transformTo(Transform& target, const T& to, float duration, Get get, Set set, Mix mix) {
    auto s = make(&target, duration);
    // Shared by both callbacks: `begin` fills it and `apply` reads it. `begin` runs once per
    // tween, so each Restart loop sets out from the same value.
    auto from = std::make_shared<T>();
    s->begin = [from, get](Object* o) { *from = get(*static_cast<Transform*>(o)); };
    s->apply = [from, to, set, mix](Object* o, float e) {
        set(*static_cast<Transform*>(o), e == 1.0f ? to : mix(*from, to, e));
    };
    return add(std::move(s));
}

}  // namespace

// ---- handle ----

bool TweenHandle::isActive() const { return findTween(id_) != nullptr; }

TweenHandle& TweenHandle::setEase(Ease curve) {
    if (TweenState* s = findTween(id_)) s->curve = curve;
    return *this;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
    if (TweenState* s = findTween(id_))
        if (!s->started) s->delayLeft = seconds > 0 ? seconds : 0;
    return *this;
}

TweenHandle& TweenHandle::setIgnoreTimeScale(bool ignore) {
    if (TweenState* s = findTween(id_)) s->unscaled = ignore;
    return *this;
}

TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
    if (TweenState* s = findTween(id_)) {
        // A count of 0 becomes 1, and every negative count becomes -1.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
    if (TweenState* s = findTween(id_)) s->onComplete = std::move(fn);
    return *this;
}

bool TweenHandle::kill(bool complete) {
    TweenState* s = findTween(id_);
    if (!s) return false;
    finish(*s, complete);
    sweep();
    return true;
}

// ---- front ----

TweenHandle Tween::localMoveTo(Transform& target, const Vec3& to, float duration) {
    return transformTo(
        target, to, duration, [](const Transform& t) { return t.localPosition(); },
        [](Transform& t, const Vec3& v) { t.setLocalPosition(v); }, Vec3::lerp);
}

TweenHandle Tween::moveTo(Transform& target, const Vec3& to, float duration) {
    return transformTo(
        target, to, duration, [](const Transform& t) { return t.position(); },
        [](Transform& t, const Vec3& v) { t.setPosition(v); }, Vec3::lerp);
}

TweenHandle Tween::scaleTo(Transform& target, const Vec3& to, float duration) {
    return transformTo(
        target, to, duration, [](const Transform& t) { return t.localScale(); },
        [](Transform& t, const Vec3& v) { t.setLocalScale(v); }, Vec3::lerp);
}

TweenHandle Tween::localRotateTo(Transform& target, const Quat& to, float duration) {
    return transformTo(
        target, to, duration, [](const Transform& t) { return t.localRotation(); },
        [](Transform& t, const Quat& v) { t.setLocalRotation(v); }, Quat::slerp);
}

TweenHandle Tween::shakePosition(Transform& target, float duration, const Vec3& strength, int vibrato,
                                 float randomness, bool fadeOut) {
    auto s = make(&target, duration);
    s->curve = Ease::Linear;
    struct Shake {
        fxdetail::ShakePath path;
        fxdetail::Tracked<Vec3> pos;
    };
    auto sh = std::make_shared<Shake>();
    float d = s->duration;
    s->begin = [sh, d, strength, vibrato, randomness, fadeOut](Object* o) {
        sh->pos.begin(static_cast<Transform*>(o)->localPosition());
        // Built at the first step, after the delay, and only once, so a looped shake repeats the
        // same path. A `vibrato` below 1 counts as 1.
        sh->path.build(d, strength, static_cast<float>(std::max(1, vibrato)), randomness, fadeOut, Random::shared());
    };
    s->apply = [sh](Object* o, float e) {
        auto* t = static_cast<Transform*>(o);
        sh->pos.sync(t->localPosition());
        t->setLocalPosition(e >= 1.0f ? sh->pos.end(t->localPosition()) : sh->pos.with(sh->path.at(e)));
    };
    return add(std::move(s));
}

TweenHandle Tween::value(float from, float to, float duration, std::function<void(float)> setter) {
    auto s = make(nullptr, duration);
    s->begin = [](Object*) {};
    s->apply = [from, to, set = std::move(setter)](Object*, float e) {
        if (set) set(e == 1.0f ? to : from + (to - from) * e);
    };
    return add(std::move(s));
}

TweenHandle Tween::value(Object& owner, float from, float to, float duration, std::function<void(float)> setter) {
    TweenHandle h = value(from, to, duration, std::move(setter));
    if (TweenState* s = findTween(h.id())) {
        s->target = &owner;
        s->hasTarget = true;
    }
    return h;
}

int Tween::kill(const Object& target, bool complete) {
    return killWhere([&](const TweenState& t) { return sameTarget(t, target); }, complete);
}

int Tween::killAll(bool complete) {
    return killWhere([](const TweenState&) { return true; }, complete);
}

bool Tween::isTweening(const Object& target) {
    for (auto& t : world().tweens)
        if (!t->ended && sameTarget(*t, target)) return true;
    return false;
}

std::size_t Tween::activeCount() {
    std::size_t n = 0;
    for (auto& t : world().tweens)
        if (!t->ended) ++n;
    return n;
}

void Tween::step(float scaledDelta, float unscaledDelta) {
    auto& w = world();
    w.stepping++;
    // By index, over the tweens that existed when the step began: callbacks may add tweens
    // (they step from the next frame) or end others (flagged, swept below).
    std::size_t count = w.tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenState& s = *w.tweens[i];
        if (s.ended) continue;
        advance(s, s.unscaled ? unscaledDelta : scaledDelta);
    }
    w.stepping--;
    sweep();
}

void Tween::install() {
    auto& w = world();
    if (w.installed) return;
    w.installed = true;
    Engine::addHook(FrameStage::Animation, [] { Tween::step(Time::deltaTime(), Time::unscaledDeltaTime()); });
    // Flags the states instead of emptying the list, since a reset may come from a callback inside
    // a step, whose loop still needs them. `nextId` goes on, so old handles stay dead.
    Engine::addResetHook([] {
        auto& tw = world();
        for (auto& t : tw.tweens) t->ended = true;
        sweep();
    });
}

}  // namespace eng
