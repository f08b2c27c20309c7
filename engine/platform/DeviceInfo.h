#pragma once
// What the game knows about the device it runs on.
//
// - `deviceUniqueIdentifier()`: a random identifier (32 lower-case hexadecimal digits) made on the
//   first run and kept in the data folder ("device-id"), so it stays the same across runs. It is
//   never derived from hardware. A missing or unreadable file gives a new one (written back); a
//   failed write is logged and the identifier lasts for this run only.
// - `processorCount()`: the processors online (at least 1).
// - `systemMemoryMB()`: the physical memory in megabytes (MiB), 0 when unknown.
// - `uiLanguage()`: the UI language's two lower-case letters, from LC_ALL, then LC_MESSAGES, then
//   LANG (the first one set and non-empty); "C", "POSIX", none or anything without a two-letter
//   language part gives "en".
// - `platform()`: "Android", "Windows", "Linux", "macOS" or "Other"; `isEditor()` is false in
//   every build of this engine.
// Tests override each value with `setOverridesForTests` (and clear them with `resetForTests`);
// the identifier follows the data folder, so a test that points it elsewhere gets that folder's.
// Main thread or any thread; the identifier is made under a lock.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class DeviceInfo {
public:
    static std::string deviceUniqueIdentifier();
    static int processorCount();
    static int systemMemoryMB();
    static std::string uiLanguage();
    static std::string platform();
    static bool isEditor() { return false; }

    // The rule of `uiLanguage` over given values (null: not set).
    static std::string languageFrom(const char* lcAll, const char* lcMessages, const char* lang);
    // The two letters of one locale name ("vi_VN.UTF-8" -> "vi"); "en" when it has none.
    static std::string languageOfLocale(std::string_view locale);

    struct Overrides {
        std::optional<std::string> deviceUniqueIdentifier {};
        std::optional<int> processorCount {};
        std::optional<int> systemMemoryMB {};
        std::optional<std::string> uiLanguage {};
        std::optional<std::string> platform {};
    };
    static void setOverridesForTests(Overrides overrides);
    static void resetForTests();
};

}  // namespace eng
