/*
 * Answers term lookups from JSON files and tracks the current language in one State object shared
 * by the process. Calls that need data lock State::mutex and run ensureLoaded, which reads the
 * language list and picks the current entry; State's own methods rely on that lock and take none.
 * Languages travel as indexes into State::languages, and lookup reaches texts through termsOf,
 * which reads a language's file once and caches it. setCurrentLanguage stores the choice, then
 * calls the listeners after releasing the lock, so they may call back into the service.
 */
#include "engine/services/LocalizationService.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/services/SettingsStore.h"

namespace eng {

namespace {
constexpr const char* kLanguagesFile = "i18n/languages.json";
constexpr const char* kSettingKey = "language";
using Terms = std::map<std::string, std::string, std::less<>>;
}  // namespace

struct LocalizationService::State {
    mutable std::mutex mutex;
    bool loaded = false;
    std::vector<LanguageInfo> languages;
    int current = -1;  // index into languages, -1 when none
    // Map nodes do not move, so a reference returned by termsOf stays valid when another language
    // is added.
    std::map<std::string, Terms, std::less<>> terms;  // by code, read on first use
    // Ordered by id, so listeners are called in the order they were added.
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;

    void ensureLoaded() {
        if (loaded) return;
        // Set first, so a missing or broken list is reported once and not read again on each call
        // until reload().
        loaded = true;
        languages.clear();
        terms.clear();
        current = -1;
        readLanguages();
        std::string stored = SettingsStore::get().getString(kSettingKey);
        if (!stored.empty()) current = find(stored);
        // Covers an empty setting as well as a stored language that is gone or disabled. With
        // "French" stored but disabled and English first and enabled, current becomes 0. The
        // fallback is not written to the store, and current stays -1 when no language is enabled.
        if (current < 0) {
            for (int i = 0; i < static_cast<int>(languages.size()); ++i)
                if (languages[i].enabled) { current = i; break; }
        }
    }

    void readLanguages() {
        auto text = Resources::readText(kLanguagesFile);
        if (!text) {
            Log::error(std::string("Localization: cannot read ") + kLanguagesFile);
            return;
        }
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_array()) {
            Log::error(std::string("Localization: ") + kLanguagesFile + " is not a JSON list of languages");
            return;
        }
        for (std::size_t i = 0; i < doc.size(); ++i) {
            const auto& e = doc[i];
            std::string where = std::string(kLanguagesFile) + " entry " + std::to_string(i);
            // The order of the tests matters: indexing a const object with a missing key is
            // undefined, and get<std::string> throws on another type, so presence and type come
            // first.
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("code") ||
                !e["code"].is_string() || e["name"].get<std::string>().empty() ||
                e["code"].get<std::string>().empty()) {
                Log::error("Localization: " + where + " needs a text \"name\" and \"code\"; skipped");
                continue;
            }
            LanguageInfo info{e["name"].get<std::string>(), e["code"].get<std::string>(), true};
            if (e.contains("enabled")) {
                if (!e["enabled"].is_boolean()) {
                    Log::error("Localization: " + where + " \"enabled\" is not true or false; skipped");
                    continue;
                }
                info.enabled = e["enabled"].get<bool>();
            }
            // The first accepted entry wins. Disabled languages count here, entries skipped above
            // do not, and a name is not compared with a code.
            bool duplicate = false;
            for (const auto& l : languages)
                if (l.name == info.name || l.code == info.code) duplicate = true;
            if (duplicate) {
                Log::error("Localization: " + where + " repeats a name or code; skipped");
                continue;
            }
            languages.push_back(std::move(info));
        }
    }

    // Index of the enabled language with this name, else this code; -1 when none.
    int find(std::string_view nameOrCode) const {
        // Two passes, so a name match anywhere in the list beats a code match: if entry 0 has the
        // code "en" and entry 3 the name "en", the result is 3.
        for (int i = 0; i < static_cast<int>(languages.size()); ++i)
            if (languages[i].enabled && languages[i].name == nameOrCode) return i;
        for (int i = 0; i < static_cast<int>(languages.size()); ++i)
            if (languages[i].enabled && languages[i].code == nameOrCode) return i;
        return -1;
    }

    // Needs a valid index; lookup filters out negative ones.
    const Terms& termsOf(int index) {
        const std::string& code = languages[index].code;
        auto it = terms.find(code);
        if (it != terms.end()) return it->second;
        // The empty entry is inserted before the file is read, so a file that fails is remembered
        // as having no terms and its error is logged once, not at each lookup.
        Terms& t = terms[code];
        std::string file = "i18n/" + code + ".json";
        auto text = Resources::readText(file);
        if (!text) {
            Log::error("Localization: cannot read " + file);
            return t;
        }
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            Log::error("Localization: " + file + " is not a JSON object of term -> text");
            return t;
        }
        for (auto e = doc.begin(); e != doc.end(); ++e) {
            if (!e.value().is_string()) {
                Log::error("Localization: " + file + " term \"" + e.key() + "\" is not a text; skipped");
                continue;
            }
            t.emplace(e.key(), e.value().get<std::string>());
        }
        return t;
    }

    // A negative index stands for both "no current language" and "not found", so callers pass the
    // result of find unchecked. The text is copied, so it stays valid once the lock is released.
    std::optional<std::string> lookup(int index, std::string_view term) {
        if (index < 0) return std::nullopt;
        const Terms& t = termsOf(index);
        auto it = t.find(term);
        if (it == t.end()) return std::nullopt;
        return it->second;
    }
};

LocalizationService::LocalizationService() : state_(new State) {}
LocalizationService::~LocalizationService() { delete state_; }

LocalizationService& LocalizationService::get() {
    // Built on the first call; the language guarantees this happens once even when threads race.
    static LocalizationService service;
    return service;
}

void LocalizationService::reload() {
    auto& s = *get().state_;
    std::lock_guard lock(s.mutex);
    // Only lowers the flag; ensureLoaded does the clearing at the next use. Listeners stay
    // registered and are not told, even if the current language then differs.
    s.loaded = false;
}

std::vector<LanguageInfo> LocalizationService::languages() const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    return state_->languages;
}

// Skips disabled entries just as codes() does, so without a reload in between, position i in both
// lists is the same language. It need not match position i in languages().
std::vector<std::string> LocalizationService::names() const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    std::vector<std::string> out;
    for (const auto& l : state_->languages)
        if (l.enabled) out.push_back(l.name);
    return out;
}

std::vector<std::string> LocalizationService::codes() const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    std::vector<std::string> out;
    for (const auto& l : state_->languages)
        if (l.enabled) out.push_back(l.code);
    return out;
}

std::string LocalizationService::currentLanguage() const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    return state_->current < 0 ? std::string() : state_->languages[state_->current].name;
}

std::string LocalizationService::currentLanguageCode() const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    return state_->current < 0 ? std::string() : state_->languages[state_->current].code;
}

bool LocalizationService::setCurrentLanguage(std::string_view nameOrCode) {
    // Ids are collected instead of functions so that each can be looked up again just before its
    // call. A listener added during delivery waits for the next change.
    std::vector<int> toCall;
    {
        std::lock_guard lock(state_->mutex);
        state_->ensureLoaded();
        int index = state_->find(nameOrCode);
        if (index < 0) {
            Log::warning("Localization: unknown language \"" + std::string(nameOrCode) +
                         "\"; the language stays " +
                         (state_->current < 0 ? std::string("unset")
                                              : state_->languages[state_->current].name));
            return false;
        }
        // There is no test for an unchanged language: choosing the current one again also saves
        // and notifies.
        state_->current = index;
        auto& store = SettingsStore::get();
        store.setString(kSettingKey, state_->languages[index].name);
        store.save();  // logs its own error on failure; the choice stays in memory
        for (auto& [id, f] : state_->listeners) toCall.push_back(id);
    }
    // A listener removed by an earlier one during this delivery is not called.
    for (int id : toCall) {
        std::function<void()> f;
        {
            // Held only to copy the function. The copy keeps it alive if the listener removes
            // itself while running.
            std::lock_guard lock(state_->mutex);
            auto it = state_->listeners.find(id);
            if (it == state_->listeners.end()) continue;
            f = it->second;
        }
        // A throwing listener must not keep the later ones from running. An empty function lands
        // here too, as std::bad_function_call.
        try {
            f();
        } catch (const std::exception& e) {
            Log::error(std::string("Localization: a language listener threw: ") + e.what());
        }
    }
    return true;
}

std::optional<std::string> LocalizationService::translate(std::string_view term) const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    return state_->lookup(state_->current, term);
}

std::optional<std::string> LocalizationService::translate(std::string_view term,
                                                          std::string_view language) const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    return state_->lookup(state_->find(language), term);
}

std::string LocalizationService::translateOrTerm(std::string_view term) const {
    // No lock is taken here: translate takes it, and locking the same std::mutex twice would
    // deadlock.
    auto t = translate(term);
    if (!t || t->empty()) return std::string(term);
    return *t;
}

int LocalizationService::addListener(std::function<void()> onLanguageChanged) {
    std::lock_guard lock(state_->mutex);
    // Ids start at 1 and count up without reuse, so an old id cannot remove someone else's
    // listener.
    int id = state_->nextListener++;
    state_->listeners.emplace(id, std::move(onLanguageChanged));
    return id;
}

void LocalizationService::removeListener(int id) {
    std::lock_guard lock(state_->mutex);
    // An unknown id is ignored. A delivery on another thread that has already copied the function
    // may still run it after this returns.
    state_->listeners.erase(id);
}

}  // namespace eng
