#pragma once
// What the stores on disk (settings store, save file) report about their saves this run, so the
// game can tell the player once that progress is not being kept, and the app can exit non-zero
// when the last save failed. Thread-safe.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class SaveStatus {
public:
    // A store could not write `what` (a file name or store label) for `reason`. The first failure
    // with a given reason is an error in the log; the same one again is an info line (a read-only
    // folder fails every save the same way).
    static void reportFailure(std::string_view what, std::string_view reason);
    // Failed saves this run, and the newest one's "<what>: <reason>".
    static std::size_t failures();
    static std::string lastFailure();
    // For tests: forgets the run's failures.
    static void reset();
};

}  // namespace eng
