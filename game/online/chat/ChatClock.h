#pragma once
// The clock of the chat's ages: monotonic seconds (it never jumps with the wall clock), which tests
// replace with their own.
#include <functional>

class ChatClock {
public:
    static double now();
    static void setForTests(std::function<double()> clock);  // empty: the real clock again
};
