/*
 * Returns seconds from the steady clock, or from a replacement function while one is set.
 */
#include "game/online/chat/ChatClock.h"

#include <chrono>

namespace {
std::function<double()>& testClock() {
    static std::function<double()> c;
    return c;
}
}  // namespace

double ChatClock::now() {
    if (testClock()) return testClock()();
    using namespace std::chrono;
    // The starting point is arbitrary, so only differences between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ChatClock::setForTests(std::function<double()> clock) { testClock() = std::move(clock); }
