/*
 * Appends each line to a bounded ring under a mutex, counts it, then echoes it to standard error
 * if its level is high enough. Readers take the same mutex and copy out what they need. The
 * running total and the ring's size together give each kept line its number, so both change under
 * one lock when a line is written.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace eng {
namespace {

constexpr std::size_t kCapacity = 4096;

struct State {
    std::mutex mutex;
    std::deque<LogLine> ring;
    std::atomic<std::uint64_t> total{0};  // lines written so far; the ring holds the newest
    std::atomic<bool> echo{true};
    std::atomic<int> echoLevel{static_cast<int>(LogLevel::Notice)};
};

// Built on first use, so code running during static initialisation can already log.
State& state() {
    static State s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Notice: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.ring.size() == kCapacity) s.ring.pop_front();
        s.ring.push_back({level, std::string(text)});
        // Counted before the lock is released, so linesSince never sees a line in the ring that
        // the total lacks.
        s.total.fetch_add(1, std::memory_order_release);
    }
    // Echoing happens outside the lock, so a slow terminal does not hold up other threads; their
    // echoed lines may appear in a different order than in the ring.
    if (s.echo.load(std::memory_order_relaxed) &&
        static_cast<int>(level) >= s.echoLevel.load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::notice(std::string_view text) { write(LogLevel::Notice, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

std::vector<LogLine> Log::lines() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return {s.ring.begin(), s.ring.end()};
}

std::vector<LogLine> Log::linesAtLeast(LogLevel level) {
    std::vector<LogLine> out;
    // lines() returns a copy, so moving the text out leaves the ring intact.
    for (auto& l : lines())
        if (static_cast<int>(l.level) >= static_cast<int>(level)) out.push_back(std::move(l));
    return out;
}

bool Log::contains(std::string_view text) { return count(text) > 0; }

bool Log::containsPart(std::string_view text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& l : s.ring)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

std::size_t Log::count(std::string_view text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::size_t n = 0;
    for (const auto& l : s.ring)
        if (l.text == text) ++n;
    return n;
}

void Log::clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The total stays, so the next line continues the numbering.
    s.ring.clear();
}

std::size_t Log::capacity() { return kCapacity; }

std::uint64_t Log::written() { return state().total.load(std::memory_order_acquire); }

std::uint64_t Log::linesSince(std::uint64_t after, std::size_t max, std::vector<LogLine>& out) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::uint64_t total = s.total.load(std::memory_order_relaxed);
    // With total 5000 and 4096 lines kept, the front is number 905; with an empty ring this is
    // total + 1 and nothing is copied.
    std::uint64_t firstKept = total - s.ring.size() + 1;  // the number of ring.front()
    std::uint64_t from = std::max(after + 1, firstKept);
    // With total 10, after 2 and max 3, from moves from 3 to 8, giving 8, 9 and 10. The first test
    // keeps the unsigned subtraction from wrapping when after is beyond total.
    if (total >= from && total - from + 1 > max) from = total - max + 1;
    for (std::uint64_t n = from; n <= total; ++n) out.push_back(s.ring[static_cast<std::size_t>(n - firstKept)]);
    return total;
}

void Log::setEcho(bool on) { state().echo.store(on, std::memory_order_relaxed); }

void Log::setEchoLevel(LogLevel level) { state().echoLevel.store(static_cast<int>(level), std::memory_order_relaxed); }

LogLevel Log::echoLevel() { return static_cast<LogLevel>(state().echoLevel.load(std::memory_order_relaxed)); }

}  // namespace eng
