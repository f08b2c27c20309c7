#pragma once
// An operation that finishes later (a scene load, an HTTP request). Its state changes on the main
// thread only; a routine that awaits it polls `isDone()` once per frame, so it resumes at most once
// per frame and always on the main thread. Held by std::shared_ptr, so it outlives whoever
// started it.
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }

    // Main thread only.
    void setProgress(float p) { progress_ = p < 0 ? 0 : (p > 1 ? 1 : p); }
    void complete();
    // Runs at completion (at once when already done), on the main thread.
    void onCompleted(std::function<void(AsyncOperation&)> fn);

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace eng
