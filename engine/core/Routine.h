#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   eng::Routine zombieLv1::TimMucTieu() {
//       while (true) {
//           scan();
//           co_await eng::waitSeconds(0.3f);
//       }
//   }
//   ... startRoutine(TimMucTieu(), "TimMucTieu");
//
// The code up to the first wait runs inside `startRoutine`. A routine waits on:
//   - `co_await eng::nextFrame()` or `co_yield nullptr`: the routine phase of the next frame;
//   - `co_await eng::waitSeconds(s)`: scaled seconds (stands still at time scale 0); 0 still waits
//     one frame;
//   - `co_await eng::waitRealSeconds(s)`: real (unscaled) seconds;
//   - `co_await eng::nextFixedStep()`: after the next fixed step's fixedUpdate and physics step;
//   - `co_await eng::endOfFrame()`: after rendering, at the end of the current frame;
//   - `co_await eng::until(pred)`: the first routine phase, from the next frame on, in which pred() holds;
//   - `co_await someRoutine()`: a nested routine, run at once up to its first wait and awaited to
//     its end;
//   - `co_await op` for a `std::shared_ptr<AsyncOperation>` (or a derived operation): the first
//     routine phase, from the next frame on, in which the operation is done.
// Waits other than endOfFrame and nextFixedStep resume in the frame's routine phase (after update).
// A routine dies when it returns, when stopped (by handle or by name), or when its component's
// object is deactivated or destroyed; its frame is freed then. Disabling the component alone does
// not stop it. An exception escaping a routine is logged and ends that routine.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/base/AsyncOperation.h"

namespace eng {

namespace detail {

enum class WaitKind : std::uint8_t { NextFrame, Seconds, RealSeconds, FixedStep, EndOfFrame, Until, Async };

struct WaitRequest {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
    std::function<bool()> pred;
    std::shared_ptr<AsyncOperation> op;
};

struct RoutineRecord;  // the scheduler's entry for one started routine (engine-owned)

// Records that `leaf` (the innermost running coroutine of `rec`) now waits for `req`.
void routineSuspend(RoutineRecord* rec, std::coroutine_handle<> leaf, WaitRequest&& req);
// Logs an exception that escaped a routine and marks the routine failed.
void routineFailed(RoutineRecord* rec);

}  // namespace detail

// An awaitable wait. Only usable inside an eng::Routine.
struct Wait {
    detail::WaitRequest request;
};

Wait nextFrame();
Wait waitSeconds(float seconds);
Wait waitRealSeconds(float seconds);
Wait nextFixedStep();
Wait endOfFrame();
Wait until(std::function<bool()> pred);
Wait waitFor(std::shared_ptr<AsyncOperation> op);

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        detail::WaitRequest request;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) { detail::routineSuspend(h.promise().record, h, std::move(request)); }
        void await_resume() const noexcept {}
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            promise_type& p = h.promise();
            // A nested routine that ended after waiting resumes its parent in the same phase.
            if (p.parent && !p.startingInline && !p.failed) return p.parent;
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineRecord* record = nullptr;
        std::coroutine_handle<> parent;
        bool startingInline = false;  // being run by its parent's co_await, not by the scheduler
        bool failed = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() {
            failed = true;
            detail::routineFailed(record);
        }

        WaitAwaiter yield_value(std::nullptr_t) { return {nextFrame().request}; }
        WaitAwaiter yield_value(Wait w) { return {std::move(w.request)}; }

        WaitAwaiter await_transform(Wait w) { return {std::move(w.request)}; }
        template <class Op, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, Op>>>
        WaitAwaiter await_transform(std::shared_ptr<Op> op) {
            return {waitFor(std::move(op)).request};
        }
        Routine&& await_transform(Routine&& r) { return std::move(r); }
        Routine& await_transform(Routine& r) { return r; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }

    // Awaiting a nested routine: it runs at once up to its first wait; the parent resumes when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    bool await_suspend(Handle parent) {
        promise_type& child = h_.promise();
        child.record = parent.promise().record;
        child.parent = parent;
        child.startingInline = true;
        h_.resume();
        child.startingInline = false;
        return !h_.done();  // ended without waiting: the parent carries on at once
    }
    void await_resume() const noexcept {}

    // Engine use: takes the coroutine out of this object.
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Identifies one started routine. Empty when the start was refused.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace eng
