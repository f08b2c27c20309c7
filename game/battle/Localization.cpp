/*
 * Turns "key = value" language texts into lookup tables and answers string requests from the
 * selected one. Generate reads the listed texts and files each table under its bare asset name;
 * SetLanguage picks one by its position in languages and tells the listeners. GetString selects
 * language 0 by itself when none is chosen yet, and a key that cannot be found comes back as its
 * own text, so callers always have something to show.
 */
#include "game/battle/Localization.h"


#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Every backslash-n pair becomes a line feed, in one pass (replacing in place moved the rest of
// the line each time: a long line with many pairs took seconds). A line feed never forms a new
// pair, so this is the same as replacing the first pair until none is left.
std::string unescapeLineBreaks(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash followed by another backslash is copied as it is, so there is no way to
        // write a literal backslash-n pair in a value.
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

std::optional<std::string> readLanguageText(const std::string& path) {
    auto full = eng::Resources::find(path, {"", ".txt"});
    if (!full) return std::nullopt;
    return eng::Resources::readFile(*full);
}

}  // namespace

Localization::Table Localization::parse(std::string_view text, std::string_view source) {
    Table table;
    std::size_t pos = 0;
    // pos may equal the size: "a=1" plus a line feed has size 4, so a last empty line is read at
    // 4, skipped for want of "=", and pos 5 ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The first "=" splits the line, so "k = a=b" gives key "k" and value "a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key(trim(line.substr(0, eq)));
        // Trimmed before unescaping, so a line break written at either end of a value survives.
        std::string value = unescapeLineBreaks(trim(line.substr(eq + 1)));
        // The value is passed as a copy, so it is still whole for the move below when the key
        // exists.
        auto [it, inserted] = table.try_emplace(key, value);
        if (!inserted) {
            eng::Log::warning("Localization: key \"" + key + "\" appears twice in " + std::string(source) +
                              "; the later line is used");
            it->second = std::move(value);
        }
    }
    return table;
}

// Drops the folders and the last extension: "lang/en.v2.txt" gives "en.v2". A name whose only dot
// comes first, such as ".txt", is kept whole.
std::string Localization::assetName(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

void Localization::Generate() {
    // Filled even when languages is empty, so SetLanguage does not build the tables again.
    data.emplace();
    for (const std::string& path : languages) {
        std::string name = assetName(path);
        auto text = readLanguageText(path);
        if (!text) eng::Log::warning("Localization: language text \"" + path + "\" could not be read; its table is empty");
        auto table = std::make_shared<const Table>(text ? parse(*text, path) : Table{});
        auto [it, inserted] = data->try_emplace(name, table);
        if (!inserted) {
            eng::Log::warning("Localization: two language texts are named \"" + name + "\"; the later one is used");
            it->second = std::move(table);
        }
    }
}

void Localization::SetLanguage(std::int32_t id) {
    if (!data) Generate();
    // An id out of range keeps the current language and notifies nobody.
    if (id < 0 || static_cast<std::size_t>(id) >= languages.size()) return;
    auto it = data->find(assetName(languages[static_cast<std::size_t>(id)]));
    if (it == data->end()) return;  // languages changed since the tables were built
    current_ = it->second;
    // Comes after current_ is set, so listeners that call GetString get the new language's text.
    onLocalize.invoke();
}

std::string Localization::GetString(std::string_view key) {
    if (!current_) {
        if (!languages.empty()) {
            // Also fires onLocalize, so a first lookup can trigger the listeners.
            SetLanguage(0);
        } else if (!warnedEmpty_) {
            warnedEmpty_ = true;
            eng::Log::warning("Localization on \"" + gameObject().name() + "\" has no language texts");
        }
    }
    if (current_) {
        auto it = current_->find(key);
        if (it != current_->end()) return it->second;
    }
    return std::string(key);
}

// Works without a Localization in the scene, giving back the key.
std::string Localization::Get(std::string_view key) {
    Localization* l = Instance();
    return l ? l->GetString(key) : std::string(key);
}
