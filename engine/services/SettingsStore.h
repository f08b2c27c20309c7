#pragma once
// The settings store: integers, reals and texts by key, kept in "settings.json" in the user's data
// folder (Paths::dataDir()), read on first use.
//
// - Kinds are kept per key, as phone stores do: reading a key as another kind than it was written
//   with gives the default (getInt of a text key returns the default); writing a key with another
//   kind replaces it.
// - Changes live in memory until save(). Saving replaces the file atomically (writeFileAtomically):
//   a crash during a save leaves the previous file whole. The app calls saveIfDirty() on an orderly
//   quit.
// - A damaged or unreadable file is moved aside to "settings.json.damaged-<n>" with a warning in the
//   log, and the defaults load (see KeyValueFile for the file format).
// - Process-wide and thread-safe.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class KeyValueFile;

class SettingsStore {
public:
    static SettingsStore& get();

    // Drops what is in memory (unsaved changes too); the next use reads the file again.
    static void reload();
    // Points the store at `dir` (empty: back to Paths::dataDir()) and drops what is in memory.
    static void resetForTests(const std::filesystem::path& dir);

    bool hasKey(std::string_view key) const;
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes the file now; false (and an error in the log) when it could not be written, in which
    // case the changes stay in memory and a later save tries again.
    bool save();
    // Saves when something changed since the last load or save.
    bool saveIfDirty();
    bool dirty() const;

    std::filesystem::path filePath() const;

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

private:
    SettingsStore();
    ~SettingsStore();
    KeyValueFile& file_;
};

}  // namespace eng
