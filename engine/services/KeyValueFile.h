#pragma once
// A typed key-value file: the storage under the settings store and the save file.
//
// Each key holds one value of one kind (integer, real, text or flag); setting a key with another kind
// replaces the value and its kind. The file is JSON with one section per kind, keys sorted:
//   {"format": 1, "ints": {"levelPassed": 3}, "reals": {"volume": 0.5}, "texts": {"playerName": "An"},
//    "flags": {"TUTQuillet": true}}
// Reals that are not finite are written as the texts "NaN", "Infinity" and "-Infinity".
//
// The file is read on first use. Only content is judged: a file that is not a valid store (not
// JSON, a section of the wrong kind, a value out of range, a key in two sections, a newer format),
// that is not a regular file (a folder or a FIFO in its place; never read) or that is larger than
// kMaxFileBytes (never read) is damaged: it is moved aside to "<name>.damaged-<n>" (the first free n
// from 1) with a warning, and the store starts empty.
// A file that exists but cannot be opened or read (out of file handles, EIO, EACCES, ENOMEM) is
// left where it is: the store starts empty, an error is logged, and every save is refused (false,
// logged) until a later load reads it, so the defaults never replace the player's progress. The
// same holds for a damaged file that cannot be moved aside.
// Saving goes through writeFileAtomically, so a crash during a save leaves the previous file whole.
//
// Thread-safe: every operation takes the store's lock.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class KeyValueFile {
public:
    using Value = std::variant<std::int32_t, float, std::string, bool>;

    // `fileName` is the file's name in the folder; `label` names the store in log lines.
    KeyValueFile(std::string fileName, std::string label);

    // The folder that holds the file; empty means Paths::dataDir(), read at each load and save.
    // Changing it drops what is in memory: the next use reads the file from the new folder.
    void setFolder(std::filesystem::path folder);
    std::filesystem::path filePath() const;

    // Drops what is in memory, unsaved changes included; the next use reads the file again.
    void reload();

    bool has(std::string_view key) const;
    std::optional<Value> find(std::string_view key) const;
    void set(std::string_view key, Value value);
    bool erase(std::string_view key);  // false when the key was absent
    void clear();

    // Writes the file now. False (with an error in the log) when it could not be written; the
    // changes then stay in memory, still unsaved.
    bool save();
    // Saves only when something changed since the last load or save; true when nothing needed saving.
    bool saveIfDirty();
    bool dirty() const;

    // The whole content as it would be written, for tests and tools.
    std::string serialise() const;

    // Files above this size are damaged, never read.
    static constexpr std::uint64_t kMaxFileBytes = 16ull << 20;

private:
    std::filesystem::path filePathLocked() const;
    void ensureLoaded() const;
    void loadLocked() const;
    bool saveLocked();
    std::string serialiseLocked() const;
    void moveAside(const std::filesystem::path& file, const std::string& reason) const;
    void refuseSaves(const std::string& why) const;

    std::string fileName_;
    std::string label_;
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, Value, std::less<>> values_;
    mutable std::string saveBlock_;  // why saves are refused (the file on disk must stay); empty: none
    bool dirty_ = false;
};

}  // namespace eng
