/*
 * Counts failed saves and keeps the newest one's text in one mutex-guarded state, which also
 * decides whether a failure is logged as error or info.
 */
#include "engine/services/SaveStatus.h"

#include <mutex>
#include <set>

#include "engine/base/Log.h"

namespace eng {
namespace {

struct State {
    std::mutex mutex;
    std::size_t failures = 0;
    std::string last;
    // Holds whole log lines, so one reason from two stores makes two entries and two errors.
    std::set<std::string, std::less<>> reported;
};

State& state() {
    static State* s = new State();  // used from static destructors' saves too
    return *s;
}

}  // namespace

void SaveStatus::reportFailure(std::string_view what, std::string_view reason) {
    std::string line = std::string(what) + ": save failed: " + std::string(reason);
    bool first = false;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        ++s.failures;
        s.last = std::string(what) + ": " + std::string(reason);
        first = s.reported.insert(line).second;
    }
    // Logging waits until the lock is released, so the mutex isn't held during log output.
    if (first) Log::error(line);
    else Log::info(line);
}

std::size_t SaveStatus::failures() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.failures;
}

std::string SaveStatus::lastFailure() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.last;
}

void SaveStatus::reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.failures = 0;
    s.last.clear();
    // Without this, a failure seen before the reset would log only as info.
    s.reported.clear();
}

}  // namespace eng
