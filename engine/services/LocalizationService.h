#pragma once
// The localisation service of the studio's components: languages and their terms, and the current
// language.
//
// Data (under assets/):
// - i18n/languages.json: the languages in order, [{"name": "English", "code": "en", "enabled": true},
//   ...]. A disabled language is kept in the list but is left out of names() and codes() and cannot
//   become current.
// - i18n/<code>.json: one object of term -> text for that language, read on first use.
//
// Current language: kept in the settings store under "language" as the language's name. On first
// use the stored value is taken when it names (by name or code) an enabled language; otherwise the
// first enabled language is current. setCurrentLanguage takes a name or a code; an unknown or
// disabled one is logged and the language stays. A change is written to the settings store and saved
// at once, so a killed app keeps the choice.
//
// Bad data never throws: a missing or damaged languages.json logs an error naming the file and the
// service has no languages (translate gives none); a damaged terms file logs an error naming the
// file and the entry, and that language has no terms (or skips the entries that are not texts).
//
// Process-wide and thread-safe: every operation takes the service's lock, so a network thread may
// translate too. Listeners run on the caller's thread of setCurrentLanguage, outside the lock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct LanguageInfo {
    std::string name;
    std::string code;
    bool enabled = true;
};

class LocalizationService {
public:
    static LocalizationService& get();

    // Drops everything read (languages, terms, the current language); the next use reads the files
    // and the settings store again. Tests call it after pointing assets/ or the store elsewhere.
    static void reload();

    // Every language of languages.json, disabled ones included, in file order.
    std::vector<LanguageInfo> languages() const;
    // Names and codes of the enabled languages, in file order.
    std::vector<std::string> names() const;
    std::vector<std::string> codes() const;

    // The current language's name and code; empty when there is no enabled language.
    std::string currentLanguage() const;
    std::string currentLanguageCode() const;

    // Makes the language of this name or code current (names first, then codes, both exact). False,
    // with a warning naming it, when no enabled language has that name or code.
    bool setCurrentLanguage(std::string_view nameOrCode);

    // The text of `term` in the current language; none when the language lacks the term.
    std::optional<std::string> translate(std::string_view term) const;
    // The text of `term` in the language of this name or code; none when unknown or missing.
    std::optional<std::string> translate(std::string_view term, std::string_view language) const;
    // translate(term), or the term itself when there is no text (or an empty one).
    std::string translateOrTerm(std::string_view term) const;

    // Called after each change of the current language. Returns an id for removeListener.
    int addListener(std::function<void()> onLanguageChanged);
    void removeListener(int id);

    LocalizationService(const LocalizationService&) = delete;
    LocalizationService& operator=(const LocalizationService&) = delete;

private:
    LocalizationService();
    ~LocalizationService();
    struct State;
    State* state_;
};

}  // namespace eng
