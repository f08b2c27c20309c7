/*
 * Exposes one process-wide save store whose calls pass straight to a single KeyValueFile, which
 * holds the values, the lock and the unsaved-changes state. The first get() builds both objects;
 * the static reload() and resetForTests() go through it too. Setters and deletions change memory
 * only, so callers must finish with save() or saveIfDirty(): neither destructor writes anything.
 */
#include "engine/services/SaveFile.h"

#include "engine/services/KeyValueFile.h"

namespace eng {
namespace {
KeyValueFile& saveFile() {
    static KeyValueFile file("save.json", "save file");
    return file;
}
}  // namespace

// Building the file inside this constructor makes it finish first, so at exit it is destroyed
// after the SaveFile that refers to it.
SaveFile::SaveFile() : file_(saveFile()) {}
SaveFile::~SaveFile() = default;

SaveFile& SaveFile::get() {
    static SaveFile instance;
    return instance;
}

void SaveFile::reload() { get().file_.reload(); }
void SaveFile::resetForTests(const std::filesystem::path& dir) { get().file_.setFolder(dir); }

bool SaveFile::has(std::string_view key) const { return file_.has(key); }

std::string SaveFile::getString(std::string_view key, std::string_view defaultValue) const {
    auto v = file_.find(key);
    // No conversion between kinds: after setInt("a", 1), getString("a") returns the default, not
    // "1".
    if (auto* s = v ? std::get_if<std::string>(&*v) : nullptr) return *s;
    return std::string(defaultValue);
}

std::int32_t SaveFile::getInt(std::string_view key, std::int32_t defaultValue) const {
    auto v = file_.find(key);
    if (auto* i = v ? std::get_if<std::int32_t>(&*v) : nullptr) return *i;
    return defaultValue;
}

bool SaveFile::getBool(std::string_view key, bool defaultValue) const {
    auto v = file_.find(key);
    if (auto* b = v ? std::get_if<bool>(&*v) : nullptr) return *b;
    return defaultValue;
}

void SaveFile::setString(std::string_view key, std::string_view value) { file_.set(key, std::string(value)); }
void SaveFile::setInt(std::string_view key, std::int32_t value) { file_.set(key, value); }
void SaveFile::setBool(std::string_view key, bool value) { file_.set(key, value); }
bool SaveFile::deleteKey(std::string_view key) { return file_.erase(key); }
void SaveFile::deleteAll() { file_.clear(); }
bool SaveFile::save() { return file_.save(); }
bool SaveFile::saveIfDirty() { return file_.saveIfDirty(); }
bool SaveFile::dirty() const { return file_.dirty(); }
std::filesystem::path SaveFile::filePath() const { return file_.filePath(); }

}  // namespace eng
