/*
 * Answers questions about the device from the operating system, the environment and one small
 * file. Each getter here looks for a test override first, under the one mutex that also guards the
 * cached identifier. The identifier comes from the cache, then the file, then a newly made one,
 * while the other values are worked out again on each call.
 */
#include "engine/platform/DeviceInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/Crypto.h"

namespace eng {

namespace {

std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}
DeviceInfo::Overrides& overrides() {
    static DeviceInfo::Overrides o;
    return o;
}
// The folder is kept with the identifier, so a changed data folder misses the cache and its own
// file is read.
struct CachedId {
    std::filesystem::path dir;
    std::string id;
};
CachedId& cachedId() {
    static CachedId c;
    return c;
}

bool isIdentifier(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string newIdentifier() {
    std::string g = newGuid();
    g.erase(std::remove(g.begin(), g.end(), '-'), g.end());
    return g;
}

}  // namespace

std::string DeviceInfo::deviceUniqueIdentifier() {
    // Held through the file work, so two threads on a first run cannot make two different
    // identifiers.
    std::lock_guard lock(stateMutex());
    if (overrides().deviceUniqueIdentifier) return *overrides().deviceUniqueIdentifier;
    std::filesystem::path dir = Paths::dataDir();
    CachedId& cache = cachedId();
    if (!cache.id.empty() && cache.dir == dir) return cache.id;
    std::filesystem::path file = dir / "device-id";
    std::string id;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::getline(in, id);
            while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        }
    }
    if (!isIdentifier(id)) {
        std::error_code ec;
        // A missing file is the normal first run and stays silent; the warning is for a file whose
        // content failed isIdentifier.
        if (std::filesystem::exists(file, ec)) Log::warning("DeviceInfo: the stored device identifier is unreadable; a new one is made");
        id = newIdentifier();
        if (!writeFileAtomically(file, id + "\n"))
            Log::warning("DeviceInfo: cannot keep the device identifier in " + file.string() + "; it lasts for this run");
    }
    // Cached even after a failed write, so later calls in this run return the same value.
    cache.dir = dir;
    cache.id = id;
    return id;
}

int DeviceInfo::processorCount() {
    {
        std::lock_guard lock(stateMutex());
        if (overrides().processorCount) return *overrides().processorCount;
    }
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure and hardware_concurrency may give 0, so the return still clamps
    // to 1.
    if (n < 1) n = static_cast<long>(std::thread::hardware_concurrency());
    return n < 1 ? 1 : static_cast<int>(n);
}

int DeviceInfo::systemMemoryMB() {
    {
        std::lock_guard lock(stateMutex());
        if (overrides().systemMemoryMB) return *overrides().systemMemoryMB;
    }
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Multiplied as long long because a 32-bit long would overflow: 2097152 pages of 4096 bytes
    // give 8192.
    return static_cast<int>(static_cast<long long>(pages) * size / (1024LL * 1024LL));
}

std::string DeviceInfo::languageOfLocale(std::string_view locale) {
    std::size_t end = locale.find_first_of("_.@-");
    std::string_view lang = locale.substr(0, end);
    // "pt-BR" is cut at the dash to "pt"; a three-letter code such as "fil_PH" falls back to "en".
    if (lang.size() != 2) return "en";
    std::string out;
    for (char c : lang) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "en";
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

std::string DeviceInfo::languageFrom(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang}) {
        // The first non-empty variable decides alone: LC_ALL "C" with LANG "fr_FR" gives "en".
        if (v && *v) return languageOfLocale(v);
    }
    return "en";
}

std::string DeviceInfo::uiLanguage() {
    {
        std::lock_guard lock(stateMutex());
        if (overrides().uiLanguage) return *overrides().uiLanguage;
    }
    return languageFrom(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// Android compilers define __linux__ too, so __ANDROID__ has to be tested before it.
std::string DeviceInfo::platform() {
    {
        std::lock_guard lock(stateMutex());
        if (overrides().platform) return *overrides().platform;
    }
#if defined(__ANDROID__)
    return "Android";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(__linux__)
    return "Linux";
#else
    return "Other";
#endif
}

void DeviceInfo::setOverridesForTests(Overrides o) {
    std::lock_guard lock(stateMutex());
    // Replaces the whole set: a field left empty goes back to the real value.
    overrides() = std::move(o);
}

void DeviceInfo::resetForTests() {
    std::lock_guard lock(stateMutex());
    overrides() = {};
    cachedId() = {};
}

}  // namespace eng
