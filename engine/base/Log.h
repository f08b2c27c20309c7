#pragma once
// The engine log: info, warning and error lines, written to standard error and kept in a ring
// buffer that tests read line by line. Safe to call from any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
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

    // Standard-error echo (on by default; the tests' runner may quiet it).
    static void setEcho(bool on);
};

}  // namespace eng
