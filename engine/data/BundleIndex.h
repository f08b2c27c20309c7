#pragma once
// The two texts of the content-bundle format, parsed without touching any archive (so the parsers
// can be fuzzed alone):
//
// - A bundle's index, the entry "bundle.json" of its zip archive:
//     {"formatVersion": 1, "dependencies": ["common"],
//      "assets": [{"name": "sprites/girl1.svg", "size": 1234, "sha256": "<64 hex>"}, ...]}
// - The manifest, the asset "AssetBundleManifest" of the platform's manifest bundle:
//     {"formatVersion": 1,
//      "bundles": [{"name": "portraits", "hash": "<32 hex>", "size": 5678, "sha256": "<64 hex>",
//                   "dependencies": ["common"]}, ...]}
//   `dependencies` is the bundle's full list (direct and indirect), dependencies first.
//
// Names of bundles, assets and dependencies are plain relative names: segments of letters, digits,
// '.', '_' and '-' joined by '/', no segment empty, "." or "..". Hex digits may be of either case
// and are kept in lower case. Unknown keys are ignored. Anything else is an error naming the value.
// A manifest refuses a duplicate bundle and a dependency that it does not list (naming both).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

bool isPlainBundleName(std::string_view name);
// Lower-case hex of exactly `digits` hex digits, or empty.
std::string normaliseHex(std::string_view text, std::size_t digits);

struct BundleAssetEntry {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
};

struct BundleIndex {
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kEntryName = "bundle.json";
    int formatVersion = kFormatVersion;
    std::vector<std::string> dependencies;
    std::vector<BundleAssetEntry> assets;

    static std::optional<BundleIndex> parse(std::string_view json, std::string& error);
    std::string toJson() const;  // the same bytes for the same index
    const BundleAssetEntry* find(std::string_view name) const;
};

struct ManifestBundle {
    std::string name;
    std::string hash;    // 32 lower-case hex digits
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits
    std::vector<std::string> dependencies;
};

class AssetBundleManifest {
public:
    static constexpr const char* kAssetName = "AssetBundleManifest";
    static std::optional<AssetBundleManifest> parse(std::string_view json, std::string& error);
    std::string toJson() const;

    std::vector<std::string> getAllAssetBundles() const;                      // manifest order
    std::vector<std::string> getAllDependencies(std::string_view name) const;  // empty when unlisted
    std::string getAssetBundleHash(std::string_view name) const;               // empty when unlisted
    const ManifestBundle* find(std::string_view name) const;

    std::vector<ManifestBundle> bundles;
};

}  // namespace eng
