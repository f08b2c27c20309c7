/*
 * Keeps one process-wide table of settings records, keyed by path and record type, behind a single
 * mutex. A lookup that misses reads the file and stores the outcome, failures included. Logging is
 * a separate call, so callers choose whether to report an error.
 */
#include "engine/data/SettingsAsset.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace eng::settings_assets {

namespace {

struct Entry {
    std::shared_ptr<void> value;
    std::string error;
};

struct Cache {
    std::mutex mutex;
    std::map<std::pair<std::string, std::type_index>, Entry> entries;
    std::set<std::string> logged;
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

std::shared_ptr<void> find(const std::string& path, std::type_index type,
                           std::shared_ptr<void> (*read)(const std::string&, const std::string&, std::string&),
                           std::string& error) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    auto key = std::make_pair(path, type);
    auto it = c.entries.find(key);
    if (it == c.entries.end()) {
        Entry e;
        std::string file = "settings/" + path + ".json";
        auto normal = Resources::normalise(file);
        // Searching from position 0 makes this a prefix test on the normalised path.
        if (!normal || normal->rfind("settings/", 0) != 0) {
            e.error = "settings asset \"" + path + "\" is outside assets/settings";
        } else if (auto text = Resources::readText(*normal)) {
            // Runs with the mutex held, so the reader, and any afterLoad it calls, must not load
            // another settings asset: std::mutex is not recursive.
            e.value = read(*text, file, e.error);
        } else {
            e.error = "settings asset \"" + path + "\" not found (" + file + ")";
        }
        it = c.entries.emplace(key, std::move(e)).first;
    }
    if (!it->second.value) error = it->second.error;
    return it->second.value;
}

void logOnce(const std::string& path, const std::string& error) {
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (!c.logged.insert(path).second) return;
    }
    Log::error(error);
}

void clearCache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // Assets still holding a record keep it alive; the next lookup reads a separate one.
    c.entries.clear();
    c.logged.clear();
}

}  // namespace eng::settings_assets
