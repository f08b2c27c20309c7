#pragma once
// The language table of the game's own texts: one key-value table per language text.
//
// Language texts are files under assets/ named in `languages` ("texts/English" or
// "texts/English.txt"); the array index is the language id and the file's name without folder and
// extension is the key of its table. Format: lines split at line feeds; each line is a key, "=" and
// a value, both trimmed of white space (so CR LF files read the same); the first "=" separates them;
// "\n" (backslash, n) inside a value is a line break; a line without "=" is skipped.
//
// Decisions: a key given twice in one text keeps the later line, with a warning; two texts with the
// same name keep the later one, with a warning; a text that cannot be read gives an empty table, with
// a warning; with no texts at all, lookups answer the key itself and one warning is logged.
// Tables are built at the first selection (`SetLanguage`, or the first `GetString`). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "game/battle/Singleton.h"

class Localization : public Singleton<Localization> {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    eng::CallList onLocalize;            // raised after each language selection
    std::vector<std::string> languages;  // one text per language

    // Every language's table by text name, once built.
    std::optional<std::map<std::string, std::shared_ptr<const Table>>> data;

    static void describe(eng::TypeBuilder<Localization>& t) {
        t.field("onLocalize", &Localization::onLocalize).field("languages", &Localization::languages);
        t.handler("SetLanguage", &Localization::SetLanguage);
    }

    // The selected language's table (null before the first selection).
    const Table* CurrentData() const { return current_.get(); }

    void Generate();
    void SetLanguage(std::int32_t id);
    std::string GetString(std::string_view key);
    // Instance()->GetString(key), or the key itself when the scene has no table.
    static std::string Get(std::string_view key);

    // The parser of one language text (what Generate does per text). `source` names the text in
    // the duplicate-key warning.
    static Table parse(std::string_view text, std::string_view source = {});
    // The table name of a language text path: its file name without folder and extension.
    static std::string assetName(std::string_view path);

private:
    std::shared_ptr<const Table> current_;
    bool warnedEmpty_ = false;
};
