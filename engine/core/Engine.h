#pragma once
// The frame loop. One `runFrame` does, in this order:
//   1. BeginFrame hooks (input sampling, network pumps), then MainThread::drain();
//   2. each fixed step owed by scaled time: pending starts, fixedUpdate, AfterFixedUpdate hooks (the
//      2D physics step and its contact/trigger callbacks), fixed-step routines;
//   3. pending starts, update;
//   4. routines waiting for a frame, scaled or real seconds, a condition or an async operation;
//   5. Animation hooks (animators and their events);
//   6. pending starts, lateUpdate;
//   7. scene loads requested this frame (SceneManager);
//   8. Render hooks;
//   9. end-of-frame routines;
//  10. deferred destruction (destroy, and delayed destroys that are due);
//  11. EndFrame hooks (per-frame input state is cleared here).
// A component's pending start runs before the first callback that would reach it.
// Main thread only. The headless runner calls runFrames/runSeconds with a fixed frame time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

enum class FrameStage : std::uint8_t { BeginFrame, AfterFixedUpdate, Animation, Render, EndFrame };

using HookId = std::uint64_t;

class Engine {
public:
    static void runFrame(float realDeltaSeconds);
    static void runFrames(int frames, float dt = 1.0f / 60.0f);
    // Enough frames of `dt` to cover `seconds` (rounded to the nearest whole frame, at least one).
    static void runSeconds(float seconds, float dt = 1.0f / 60.0f);
    static bool inFrame();

    // Hooks run in the order added within their stage. They survive `reset`.
    static HookId addHook(FrameStage stage, std::function<void()> fn);
    static bool removeHook(HookId id);
    // Called at the end of every `reset` (other areas clear their own state there).
    static HookId addResetHook(std::function<void()> fn);

    // Destroys every scene and persistent object (with their onDisable/onDestroy), every routine,
    // pending start and destroy, resets the clocks and the time settings, re-seeds the shared random
    // generator with its default seed, and leaves one empty active scene named "Untitled". The type
    // registry and hooks stay. Tests call it between cases.
    static void reset();

    // onApplicationFocus / onApplicationQuit on every component of every active object.
    static void sendApplicationFocus(bool hasFocus);
    static void sendApplicationQuit();
    static void requestQuit();  // the app's loop ends after the current frame
    static bool quitRequested();

    // Counts, for tests and tools.
    static std::size_t objectCount();   // GameObjects alive (including those queued for destroy)
    static std::size_t routineCount();  // routines running
};

// Removes its hook when it goes out of scope.
class ScopedHook {
public:
    ScopedHook(FrameStage stage, std::function<void()> fn) : id_(Engine::addHook(stage, std::move(fn))) {}
    ~ScopedHook() {
        if (id_) Engine::removeHook(id_);
    }
    ScopedHook(ScopedHook&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    ScopedHook& operator=(ScopedHook&& o) noexcept {
        if (this != &o) {
            if (id_) Engine::removeHook(id_);
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    HookId id_;
};

}  // namespace eng
