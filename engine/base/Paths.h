#pragma once
// Where things live on disk.
// - assets/: a setting (`setAssetsRoot`), else BASEKEEP_ASSETS_DIR, else `assets` beside the
//   executable's folder, else the source tree's assets/ (development builds).
// - the user's data folder (settings store, save file, caches): `setDataDir` (the --data-dir
//   option), else BASEKEEP_DATA_DIR, else $XDG_DATA_HOME/basekeep, else ~/.local/share/basekeep.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Paths {
public:
    static void setAssetsRoot(std::filesystem::path root);
    static const std::filesystem::path& assetsRoot();

    static void setDataDir(std::filesystem::path dir);
    static std::filesystem::path dataDir();  // created on first use

    static void setExecutable(std::filesystem::path exe);  // from argv[0], for the assets search

    // The process's current working directory as a full path (empty when it cannot be read).
    static std::filesystem::path workingDirectory();
};

// A source of resources searched before assets/ (a loaded content bundle). Paths given to it are
// normalised relative paths ("sprites/girl1.svg"). Main thread.
class ResourceMount {
public:
    virtual ~ResourceMount() = default;
    virtual bool contains(const std::string& path) const = 0;
    // Nothing when the mount holds the path but cannot deliver it (it logs why).
    virtual std::optional<std::vector<unsigned char>> read(const std::string& path) = 0;
};

// Resources by path relative to assets/. Backslashes count as separators ("sound\\hit").
// A path that is absolute, or that would leave assets/ (through "..", or a link), is refused:
// the lookups return nothing and log a warning naming the path.
// Mounts (content bundles) are searched before assets/ by exists, readText and readBytes, the
// latest mounted first; resolve and find give files on disk only.
class Resources {
public:
    // Adds or replaces the mount of that key (the latest mounted is searched first); null removes it.
    static void mount(const std::string& key, std::shared_ptr<ResourceMount> source);
    static void unmount(const std::string& key);
    static void unmountAll();
    // The mount that holds a path, if any (the one searched first).
    static std::shared_ptr<ResourceMount> mountFor(std::string_view relative);

    static std::optional<std::filesystem::path> resolve(std::string_view relative);
    static bool exists(std::string_view relative);
    static std::optional<std::string> readText(std::string_view relative);
    // A regular file on disk (a path from resolve or find), read whole; nothing for a missing
    // file, a folder, a FIFO or a read error.
    static std::optional<std::string> readFile(const std::filesystem::path& full);
    static std::optional<std::vector<unsigned char>> readBytes(std::string_view relative);
    // The first of `relative` + each extension that exists ("sound/hit", {".wav", ".ogg"}).
    static std::optional<std::filesystem::path> find(std::string_view relative,
                                                     const std::vector<std::string>& extensions);
    // Pure check used by resolve: the normalised relative path, or nothing when it leaves the root.
    static std::optional<std::string> normalise(std::string_view relative);
};

}  // namespace eng
