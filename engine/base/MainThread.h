#pragma once
// Hand-off to the main thread: any thread posts work, the frame loop drains the queue once per
// frame (before `update`). Work posted while draining runs on the next frame.
#include <cstddef>
#include <functional>

namespace eng {

class MainThread {
public:
    static void post(std::function<void()> work);  // any thread
    static std::size_t drain();                     // main thread; returns how many ran
    static std::size_t pending();

    // The thread that drains is the main thread; the first drain binds it when none was bound.
    static void bindToCurrentThread();
    static bool isMainThread();
};

}  // namespace eng
