#pragma once
// The engine log: lines with a level, written to standard error and kept in a ring buffer that
// tests read line by line. Safe to call from any thread.
//
// Levels, lowest first:
// - Info: detail for whoever is chasing something (ad calls, pool misses, state changes, values).
//   Kept in the ring, echoed only when the echo level is Info (`--verbose`).
// - Notice: the few lines a normal run shows: the start, each scene loaded, a save that failed.
//   Use it sparingly; anything that can repeat every frame or every few seconds is Info.
// - Warning, Error: something is wrong (bad data, a failed operation). Always echoed.
// Every line is kept in the ring whatever the echo level, so tests see them all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Notice, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void notice(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // The ring buffer keeps the newest `capacity()` lines.
    static std::vector<LogLine> lines();
    static std::vector<LogLine> linesAtLeast(LogLevel level);
    static bool contains(std::string_view text);           // any kept line equal to `text`
    static bool containsPart(std::string_view text);       // any kept line containing `text`
    static std::size_t count(std::string_view text);       // kept lines equal to `text`
    static void clear();
    static std::size_t capacity();

    // Lines are numbered from 1 as they are written; the numbering goes on across `clear`.
    // The number of the newest line written (0: none yet); cheap, takes no lock.
    static std::uint64_t written();
    // Appends to `out` the kept lines numbered above `after`, at most the newest `max` of them, in
    // order, and returns the number of the newest line (the next call's `after`).
    static std::uint64_t linesSince(std::uint64_t after, std::size_t max, std::vector<LogLine>& out);

    // Standard-error echo (on by default; the tests' runner may quiet it).
    static void setEcho(bool on);
    // The lowest level echoed: Notice by default, Info with --verbose.
    static void setEchoLevel(LogLevel level);
    static LogLevel echoLevel();
    static bool verbose() { return echoLevel() == LogLevel::Info; }
};

}  // namespace eng
