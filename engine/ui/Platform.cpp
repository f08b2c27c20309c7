/*
 * Checks a web address, then hands it to a separate opener process and returns without waiting for
 * it. openUrl calls webUrlRefusal before anything is started, and both refused and opened
 * addresses pass through urlForLog on their way to the log. platformKind stands apart and is
 * settled at compile time.
 */
#include "engine/ui/Platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/base/Log.h"

extern char** environ;

namespace eng {

namespace {

constexpr std::size_t kMaxUrl = 8192;

// Only `s` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

const char* webUrlRefusal(std::string_view url) {
    if (url.empty()) return "empty";
    if (url.size() > kMaxUrl) return "too long";
    // Unsigned, so bytes from 0x80 up pass instead of comparing as negative.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return "spaces or control characters";
    std::size_t rest;
    if (startsWithNoCase(url, "https://")) rest = 8;
    else if (startsWithNoCase(url, "http://")) rest = 7;
    else return "not an http or https URL";
    if (url.size() == rest || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return "no host";
    return nullptr;
}

std::string urlForLog(std::string_view url) {
    std::string out;
    for (unsigned char c : url.substr(0, 200)) out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    if (url.size() > 200) out += "...";
    return out;
}

bool openUrl(std::string_view url) {
    if (const char* why = webUrlRefusal(url)) {
        Log::warning(std::string("openUrl refused (") + why + "): " + urlForLog(url));
        return false;
    }
    const char* env = std::getenv("BASEKEEP_URL_OPENER");
    std::string opener = env && *env ? env : "xdg-open";
    std::string arg(url);
    char* argv[] = {opener.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number directly, so the message uses rc, not errno.
    int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::error("openUrl: cannot start " + opener + ": " + std::strerror(rc));
        return false;
    }
    // Reap the opener when it exits (it hands the page to the browser and ends), without waiting.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR tries again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    Log::info("openUrl: " + urlForLog(url));
    return true;
}

const char* platformKind() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(_WIN32)
    return "WindowsPlayer";
#elif defined(__APPLE__)
    return "OSXPlayer";
#else
    // Any target not matched above reports this name.
    return "LinuxPlayer";
#endif
}

}  // namespace eng
