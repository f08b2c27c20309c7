#pragma once
// Tweens: values that run from where they stand to a goal over time, with an easing curve.
//
//   eng::Tween::scaleTo(panel->transform(), eng::Vec3::zero(), 0.5f)
//       .setEase(eng::Ease::InBounce)
//       .onComplete([p = eng::Ref<eng::GameObject>(panel)] { if (p) p->setActive(false); });
//   eng::Tween::shakePosition(cam.transform(), 1.0f, {1, 0, 0}).setEase(eng::Ease::InOutQuint);
//
// - A tween starts in the frame it is made: its start value is read when it first steps (after
//   its delay), so a tween made right after another one ends starts from where that left off.
// - All tweens step in the frame loop's Animation stage, on the scaled clock (time scale 0 holds
//   them) unless `setIgnoreTimeScale()` puts them on the unscaled clock. The last step sets the
//   exact goal value.
// - `onComplete` runs once, after the goal value is set (and after the last loop). A tween killed
//   without completing never calls it; `kill(true)` sets the goal value and calls it.
// - A tween whose target (transform, or the object given to `value`) has been destroyed ends
//   quietly at its next step: no value is written and onComplete does not run.
// - Move, scale and shake tweens change local values (`moveTo` the world position). Shakes end
//   exactly where they began, and keep any movement other code made during the shake.
// - The default curve is OutQuad for moves, scales and values, Linear for shakes (their fade
//   already shapes them).
// - A callback may make, kill or complete tweens; tweens made in a callback first step in the
//   next frame. `Engine::reset` kills every tween.
//
// Main thread only. A handle is a small id: copying it is free, and every operation on a handle
// of a tween that has ended is harmless (isActive() reads false).
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/fx/Ease.h"

namespace eng {

class Object;
class GameObject;
class Transform;

enum class LoopType : std::uint8_t { Restart, Yoyo };

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}

    std::uint64_t id() const { return id_; }
    bool isActive() const;  // made and not yet ended (completed or killed)
    explicit operator bool() const { return isActive(); }

    TweenHandle& setEase(Ease curve);
    TweenHandle& setDelay(float seconds);
    TweenHandle& setIgnoreTimeScale(bool ignore = true);
    // Plays `loops` times in all (-1: until killed). Yoyo runs every second loop backwards.
    TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& onComplete(std::function<void()> fn);

    // Ends the tween; with `complete` the goal value is set and onComplete runs. False when it had
    // already ended.
    bool kill(bool complete = false);
    bool complete() { return kill(true); }

    bool operator==(const TweenHandle&) const = default;

private:
    std::uint64_t id_ = 0;
};

class Tween {
public:
    // Local position to `to`.
    static TweenHandle localMoveTo(Transform& target, const Vec3& to, float duration);
    // World position to `to`.
    static TweenHandle moveTo(Transform& target, const Vec3& to, float duration);
    // Local scale to `to`.
    static TweenHandle scaleTo(Transform& target, const Vec3& to, float duration);
    static TweenHandle scaleTo(Transform& target, float to, float duration) { return scaleTo(target, Vec3{to, to, to}, duration); }
    // Local rotation to `to` (spherical interpolation).
    static TweenHandle localRotateTo(Transform& target, const Quat& to, float duration);
    // Shakes the local position by up to `strength` per axis: `vibrato` direction changes per
    // second, each `randomness` degrees off the opposite of the last one; with `fadeOut` the swing
    // shrinks to nothing. Ends where it began.
    static TweenHandle shakePosition(Transform& target, float duration, const Vec3& strength, int vibrato = 10,
                                     float randomness = 90, bool fadeOut = true);
    static TweenHandle shakePosition(Transform& target, float duration, float strength, int vibrato = 10,
                                     float randomness = 90, bool fadeOut = true) {
        return shakePosition(target, duration, Vec3{strength, strength, 0}, vibrato, randomness, fadeOut);
    }
    // A real from `from` to `to`, handed to `setter` each step. With an `owner`, the tween ends
    // quietly once the owner is destroyed (and kill(owner) reaches it).
    static TweenHandle value(float from, float to, float duration, std::function<void(float)> setter);
    static TweenHandle value(Object& owner, float from, float to, float duration, std::function<void(float)> setter);

    // Kills the tweens of `target` (for a GameObject: those of the object and of its transform).
    // Returns how many ended.
    static int kill(const Object& target, bool complete = false);
    static int killAll(bool complete = false);
    static bool isTweening(const Object& target);
    static std::size_t activeCount();

    // One step of every tween (the Animation hook calls it with the frame's deltas).
    static void step(float scaledDelta, float unscaledDelta);
    // Adds the frame hook and the reset hook once; making a tween does it too.
    static void install();
};

}  // namespace eng
