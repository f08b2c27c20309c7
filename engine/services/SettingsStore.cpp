/*
 * Puts typed getters and setters over one KeyValueFile shared by the whole process, created when
 * get() is first called. Reads fetch a variant and accept it only if it holds the requested kind;
 * writes choose the kind through the argument's type. Changes reach the disk only through save()
 * or saveIfDirty(), since destruction writes nothing.
 */
#include "engine/services/SettingsStore.h"

#include "engine/services/KeyValueFile.h"

namespace eng {
namespace {
KeyValueFile& settingsFile() {
    static KeyValueFile file("settings.json", "settings store");
    return file;
}
}  // namespace

// The reference stays valid through shutdown: the file is fully built before this object, so it is
// destroyed after it.
SettingsStore::SettingsStore() : file_(settingsFile()) {}
SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::get() {
    static SettingsStore store;
    return store;
}

void SettingsStore::reload() { get().file_.reload(); }
void SettingsStore::resetForTests(const std::filesystem::path& dir) { get().file_.setFolder(dir); }

bool SettingsStore::hasKey(std::string_view key) const { return file_.has(key); }

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    auto v = file_.find(key);
    if (auto* i = v ? std::get_if<std::int32_t>(&*v) : nullptr) return *i;
    return defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    auto v = file_.find(key);
    // Integers aren't widened: a key written with setInt(key, 1) gives getFloat the default, not
    // 1.0.
    if (auto* f = v ? std::get_if<float>(&*v) : nullptr) return *f;
    return defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto v = file_.find(key);
    // The pointer leads into the local optional, so the text is copied out before `v` goes away.
    if (auto* s = v ? std::get_if<std::string>(&*v) : nullptr) return *s;
    return std::string(defaultValue);
}

void SettingsStore::setInt(std::string_view key, std::int32_t value) { file_.set(key, value); }
void SettingsStore::setFloat(std::string_view key, float value) { file_.set(key, value); }
void SettingsStore::setString(std::string_view key, std::string_view value) { file_.set(key, std::string(value)); }
void SettingsStore::deleteKey(std::string_view key) { file_.erase(key); }
void SettingsStore::deleteAll() { file_.clear(); }
bool SettingsStore::save() { return file_.save(); }
bool SettingsStore::saveIfDirty() { return file_.saveIfDirty(); }
bool SettingsStore::dirty() const { return file_.dirty(); }
std::filesystem::path SettingsStore::filePath() const { return file_.filePath(); }

}  // namespace eng
