#pragma once
// The save-file service: texts, integers and flags by key in "save.json" in the user's data folder,
// read on first use (the tutorial keeps its flags here; its reset deletes them with deleteKey).
//
// Same rules as the settings store: kinds kept per key (reading another kind gives the default),
// changes in memory until save(), atomic saves, a damaged file moved aside to
// "save.json.damaged-<n>" with a warning and an empty save loaded. Process-wide and thread-safe.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class KeyValueFile;

class SaveFile {
public:
    static SaveFile& get();
    static void reload();
    static void resetForTests(const std::filesystem::path& dir);  // empty: back to Paths::dataDir()

    bool has(std::string_view key) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    bool getBool(std::string_view key, bool defaultValue = false) const;

    void setString(std::string_view key, std::string_view value);
    void setInt(std::string_view key, std::int32_t value);
    void setBool(std::string_view key, bool value);

    // Removes the key; true when it was there. Takes effect on disk at the next save.
    bool deleteKey(std::string_view key);
    void deleteAll();

    bool save();
    bool saveIfDirty();
    bool dirty() const;
    std::filesystem::path filePath() const;

    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

private:
    SaveFile();
    ~SaveFile();
    KeyValueFile& file_;
};

}  // namespace eng
