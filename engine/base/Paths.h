#pragma once
// Where things live on disk.
// - assets/: a setting (`setAssetsRoot`), else BASEKEEP_ASSETS_DIR, else `assets` beside the
//   executable's folder, else the source tree's assets/ (development builds).
// - the user's data folder (settings store, save file, caches): `setDataDir` (the --data-dir
//   option), else BASEKEEP_DATA_DIR, else $XDG_DATA_HOME/basekeep, else ~/.local/share/basekeep.
#include <filesystem>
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
};

// Resources by path relative to assets/. Backslashes count as separators ("sound\\hit").
// A path that is absolute, or that would leave assets/ (through "..", or a link), is refused:
// the lookups return nothing and log a warning naming the path.
class Resources {
public:
    static std::optional<std::filesystem::path> resolve(std::string_view relative);
    static bool exists(std::string_view relative);
    static std::optional<std::string> readText(std::string_view relative);
    static std::optional<std::vector<unsigned char>> readBytes(std::string_view relative);
    // The first of `relative` + each extension that exists ("sound/hit", {".wav", ".ogg"}).
    static std::optional<std::filesystem::path> find(std::string_view relative,
                                                     const std::vector<std::string>& extensions);
    // Pure check used by resolve: the normalised relative path, or nothing when it leaves the root.
    static std::optional<std::string> normalise(std::string_view relative);
};

}  // namespace eng
