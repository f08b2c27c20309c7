#pragma once
// Content bundles: zip archives (any zip tool lists or unpacks them) holding assets and the index
// "bundle.json" (see BundleIndex.h).
//
// - `AssetBundle::openFile` / `openMemory` check the archive against its index before anything is
//   read: a readable zip without duplicate names, every listed asset present with its size, every
//   name plain. Anything else is "not a bundle": nothing is returned and `error` says why; a bad file
//   never crashes. Entries the index does not list are never served.
// - An asset's SHA-256 is checked when it is first read; an asset that fails is refused from then on.
// - A bundle is a Resources mount: its asset "sprites/girl1.svg" is found by Resources like the
//   loose file assets/sprites/girl1.svg, before it.
// - `AssetBundles` holds the loaded bundles by name; adding one mounts it (replacing a bundle of the
//   same name), unloading unmounts it.
// - `writeBundle` makes a bundle: stored entries, "bundle.json" first, the assets by name, fixed
//   times and attributes, so the same sources give the same bytes.
// Main thread.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Paths.h"
#include "engine/data/BundleIndex.h"

namespace eng {

std::string sha256Hex(const void* data, std::size_t size);
std::optional<std::string> sha256OfFile(const std::filesystem::path& file);

class AssetBundle : public ResourceMount, public std::enable_shared_from_this<AssetBundle> {
public:
    static std::shared_ptr<AssetBundle> openFile(const std::filesystem::path& file, std::string& error);
    static std::shared_ptr<AssetBundle> openMemory(std::string bytes, std::string& error);
    ~AssetBundle() override;
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Set by whoever loads it (the manifest's name and version hash); empty otherwise.
    const std::string& name() const { return name_; }
    const std::string& hash() const { return hash_; }
    void setIdentity(std::string name, std::string hash) {
        name_ = std::move(name);
        hash_ = std::move(hash);
    }

    const BundleIndex& index() const { return index_; }
    std::vector<std::string> assetNames() const;
    bool containsAsset(std::string_view asset) const { return index_.find(asset) != nullptr; }

    // The asset's bytes, checked; nothing (and `error`) when absent, unreadable or not matching.
    std::optional<std::vector<unsigned char>> loadAsset(std::string_view asset, std::string* error = nullptr);
    std::optional<std::string> loadText(std::string_view asset, std::string* error = nullptr);
    // The asset "AssetBundleManifest", parsed.
    std::optional<AssetBundleManifest> loadManifest(std::string& error);

    // ResourceMount
    bool contains(const std::string& path) const override { return containsAsset(path); }
    std::optional<std::vector<unsigned char>> read(const std::string& path) override;

    struct Impl;

private:
    AssetBundle();
    static std::shared_ptr<AssetBundle> finishOpen(std::unique_ptr<AssetBundle> b, std::string& error);
    std::unique_ptr<Impl> impl_;
    BundleIndex index_;
    std::string name_, hash_;
};

class AssetBundles {
public:
    // Keeps and mounts it under its name (replacing an earlier bundle of that name).
    static void add(std::shared_ptr<AssetBundle> bundle);
    static std::shared_ptr<AssetBundle> get(std::string_view name);
    static void unload(std::string_view name);
    static void unloadAll();
    static std::vector<std::string> names();
};

struct BundleSourceFile {
    std::string name;  // asset name in the bundle
    std::vector<unsigned char> bytes;
};

// Writes the bundle to `file` (through "<file>.tmp" and a rename). False and `error` on failure
// (a bad or duplicate name included).
bool writeBundle(const std::filesystem::path& file, const std::vector<std::string>& dependencies,
                 std::vector<BundleSourceFile> assets, std::string& error);
// Writes a zip of the given entries exactly as given (tests use it for archives that are no bundle).
bool writeRawZip(const std::filesystem::path& file, const std::vector<BundleSourceFile>& entries, std::string& error);

}  // namespace eng
