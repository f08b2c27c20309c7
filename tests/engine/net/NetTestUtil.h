#pragma once
// Frame-loop helpers for the network tests.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/MainThread.h"
#include "engine/net/HttpClient.h"

namespace basekeep_test {

// Runs "frames" (pump, drain) until `done` holds or `timeout` passes; true when it held.
inline bool runFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        eng::HttpClient::pump();
        eng::MainThread::drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        eng::HttpClient::wait(5);
    }
}

inline bool runUntilDone(const eng::HttpRequestPtr& r, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return runFramesUntil([&] { return r->isDone(); }, timeout);
}

// Waits (without frames) until `done` holds; for conditions met on other threads.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        eng::MainThread::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace basekeep_test
