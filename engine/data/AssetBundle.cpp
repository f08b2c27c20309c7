/*
 * Opens zip archives as asset bundles, serves their assets with integrity checks, keeps a registry
 * of loaded bundles and writes new ones. Both open functions end in finishOpen, which checks every
 * entry name and matches the index in bundle.json against the archive before a bundle is handed
 * out. Contents are hashed later, on an asset's first load, and the verdict is remembered in the
 * bundle. The registry mounts each added bundle in Resources under a key made from its name. On
 * the writing side, writeBundle builds the index and writeRawZip puts the archive on disk through
 * a temporary file.
 */
#include "engine/data/AssetBundle.h"

#include <zip.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

constexpr std::uint64_t kMaxIndexBytes = 16u << 20;
// The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
constexpr std::uint64_t kMaxAssetBytes = std::uint64_t(4) << 30;

std::string toHex(const unsigned char* md, unsigned int len) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High four bits first: byte 0xAF becomes "af". The digits are lower case, and loadAsset
        // compares the result as text, so case counts.
        out += digits[md[i] >> 4];
        out += digits[md[i] & 15];
    }
    return out;
}

std::string zipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to e, so it is copied before zip_error_fini releases it.
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

bool readEntry(zip_t* za, zip_uint64_t index, std::uint64_t size, std::vector<unsigned char>& out, std::string& error) {
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) {
        error = std::string("cannot open entry: ") + zip_strerror(za);
        return false;
    }
    // The listed size is only a claim until the bytes are there: memory grows with what is read
    // (a small compressed entry can claim gigabytes).
    constexpr std::uint64_t kPiece = 4u << 20;
    out.clear();
    // Reserves at most 16 MiB up front, whatever size is claimed; larger entries grow as their
    // data arrives.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, 4 * kPiece)));
    std::uint64_t got = 0;
    while (got < size) {
        // A 10 MiB entry is asked for in pieces of 4, 4 and 2 MiB. A short read is fine: the
        // buffer is cut back to what came and the loop asks for the rest.
        std::uint64_t want = std::min(size - got, kPiece);
        out.resize(static_cast<std::size_t>(got + want));
        zip_int64_t n = zip_fread(f, out.data() + got, want);
        if (n < 0) {
            error = std::string("cannot read entry: ") + zip_file_strerror(f);
            zip_fclose(f);
            return false;
        }
        got += static_cast<std::uint64_t>(n);
        out.resize(static_cast<std::size_t>(got));
        // The data ended early; got stays below size and the check after the loop rejects the
        // entry.
        if (n == 0) break;
    }
    unsigned char extra = 0;
    // Tries one byte past the listed size, to catch entries that hold more than they claim. An
    // entry of size 0 skips the loop and gets only this test.
    bool longer = got == size && zip_fread(f, &extra, 1) > 0;
    zip_fclose(f);
    if (got != size || longer) {
        error = "entry does not have its listed size";
        return false;
    }
    return true;
}

}  // namespace

std::string sha256Hex(const void* data, std::size_t size) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data, size, md, &len, EVP_sha256(), nullptr);
    return toHex(md, len);
}

std::optional<std::string> sha256OfFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::vector<char> buf(1 << 20);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last, partial read sets the stream's fail state but still delivers bytes, so gcount
        // decides what is hashed. For a 1.5 MiB file the second pass adds the final 0.5 MiB and
        // then the loop ends.
        if (auto n = in.gcount(); n > 0) EVP_DigestUpdate(ctx, buf.data(), static_cast<std::size_t>(n));
    }
    // Only reaching the end of the file counts as success; a read error in the middle would
    // otherwise give the hash of a partial file.
    bool ok = in.eof();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return toHex(md, len);
}

// Owns the libzip handle and the per-asset load state. An asset name is in neither verified nor
// refused until its first complete read, and then goes into one of them.
struct AssetBundle::Impl {
    zip_t* za = nullptr;
    std::string memory;  // the archive's bytes when opened from memory (libzip reads them in place)
    std::map<std::string, zip_uint64_t, std::less<>> entries;  // listed asset -> archive index
    std::set<std::string, std::less<>> verified, refused;
    ~Impl() {
        // The destructor body runs before the members are destroyed, so the archive is let go
        // while the bytes in memory still exist. zip_discard closes without writing anything.
        if (za) zip_discard(za);
    }
};

AssetBundle::AssetBundle() : impl_(std::make_unique<Impl>()) {}
AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::openFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    // Checked first so that a missing file or a folder gets a clear message; the error_code
    // overload keeps file system errors from throwing.
    if (!fs::is_regular_file(file, ec)) {
        error = "not a bundle: " + file.string() + " is not a file";
        return nullptr;
    }
    std::unique_ptr<AssetBundle> b(new AssetBundle());
    int code = 0;
    b->impl_->za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!b->impl_->za) {
        error = "not a bundle: " + zipError(code);
        return nullptr;
    }
    return finishOpen(std::move(b), error);
}

std::shared_ptr<AssetBundle> AssetBundle::openMemory(std::string bytes, std::string& error) {
    std::unique_ptr<AssetBundle> b(new AssetBundle());
    // The bytes must be in their final place before libzip gets a pointer to them. Impl sits on
    // the heap, so later moves of the bundle's unique_ptr leave that address valid.
    b->impl_->memory = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    const std::string& m = b->impl_->memory;
    zip_source_t* src = zip_source_buffer_create(m.data(), m.size(), 0, &ze);
    if (src) b->impl_->za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!b->impl_->za) {
        error = std::string("not a bundle: ") + zip_error_strerror(&ze);
        // A successful open hands the source over to the archive; after a failed one it still
        // belongs to this function.
        if (src) zip_source_free(src);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    return finishOpen(std::move(b), error);
}

// Takes ownership, so each early return destroys the half-opened bundle and closes its archive.
// Archive entries that the index does not list are tolerated but stay unreachable, since only
// listed ones go into entries.
std::shared_ptr<AssetBundle> AssetBundle::finishOpen(std::unique_ptr<AssetBundle> b, std::string& error) {
    zip_t* za = b->impl_->za;
    zip_int64_t count = zip_get_num_entries(za, 0);
    std::map<std::string, zip_uint64_t, std::less<>> all;
    std::map<std::string, std::uint64_t, std::less<>> sizes;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            error = "not a bundle: unreadable entry " + std::to_string(i);
            return nullptr;
        }
        std::string name = st.name;
        if (!name.empty() && name.back() == '/') continue;  // a folder entry
        if (!isPlainBundleName(name)) {
            error = "not a bundle: entry name \"" + name.substr(0, 80) + "\" is not a plain relative name";
            return nullptr;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            error = "not a bundle: entry \"" + name + "\" is encrypted";
            return nullptr;
        }
        // Two entries with one name would make it unclear which bytes the index describes, so the
        // archive is refused.
        if (!all.emplace(name, static_cast<zip_uint64_t>(i)).second) {
            error = "not a bundle: entry \"" + name + "\" appears twice";
            return nullptr;
        }
        // An entry without a known size counts as 0 and then fails the comparison below, unless
        // the index lists 0 too.
        sizes[name] = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    }
    auto idx = all.find(BundleIndex::kEntryName);
    if (idx == all.end()) {
        error = "not a bundle: no bundle.json";
        return nullptr;
    }
    // Checked before reading, so an oversized index is never loaded into memory.
    if (sizes[BundleIndex::kEntryName] > kMaxIndexBytes) {
        error = "not a bundle: bundle.json is too large";
        return nullptr;
    }
    std::vector<unsigned char> text;
    if (!readEntry(za, idx->second, sizes[BundleIndex::kEntryName], text, error)) {
        error = "not a bundle: bundle.json: " + error;
        return nullptr;
    }
    auto index = BundleIndex::parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), error);
    if (!index) {
        // An error that starts with '/' is joined directly, giving "bundle.json/..."; other
        // messages get a colon and a space first.
        error = "not a bundle: bundle.json" + (error.rfind('/', 0) == 0 ? error : ": " + error);
        return nullptr;
    }
    for (const auto& a : index->assets) {
        auto it = all.find(a.name);
        if (it == all.end()) {
            error = "not a bundle: listed asset \"" + a.name + "\" is missing";
            return nullptr;
        }
        // Compares sizes only, which needs no asset data to be read; opening stays cheap and the
        // hash check waits for loadAsset.
        if (sizes[a.name] != a.size || a.size > kMaxAssetBytes) {
            error = "not a bundle: asset \"" + a.name + "\" has " + std::to_string(sizes[a.name]) + " bytes, listed " +
                    std::to_string(a.size);
            return nullptr;
        }
        b->impl_->entries.emplace(a.name, it->second);
    }
    b->index_ = std::move(*index);
    return std::shared_ptr<AssetBundle>(b.release());
}

std::vector<std::string> AssetBundle::assetNames() const {
    std::vector<std::string> out;
    for (const auto& a : index_.assets) out.push_back(a.name);
    return out;
}

// Reads the asset from the archive on each call and caches only the verdict of the hash check, not
// the bytes. Every failure returns nullopt and, if error is not null, fills in the reason.
std::optional<std::vector<unsigned char>> AssetBundle::loadAsset(std::string_view asset, std::string* error) {
    std::string why;
    auto fail = [&](std::string text) -> std::optional<std::vector<unsigned char>> {
        if (error) *error = text;
        return std::nullopt;
    };
    const BundleAssetEntry* e = index_.find(asset);
    auto it = impl_->entries.find(asset);
    if (!e || it == impl_->entries.end()) return fail("bundle " + name_ + " has no asset \"" + std::string(asset) + "\"");
    // A hash mismatch is final for this bundle object: later calls fail here without reading
    // again. A failed read is not recorded, so it can be retried.
    if (impl_->refused.count(asset)) return fail("bundle " + name_ + ": asset \"" + std::string(asset) + "\" is damaged");
    std::vector<unsigned char> bytes;
    if (!readEntry(impl_->za, it->second, e->size, bytes, why))
        return fail("bundle " + name_ + ": asset \"" + std::string(asset) + "\": " + why);
    // Hashing is done once per asset; after a match, later loads skip it and rely on readEntry's
    // size check.
    if (!impl_->verified.count(asset)) {
        if (sha256Hex(bytes.data(), bytes.size()) != e->sha256) {
            impl_->refused.emplace(asset);
            return fail("bundle " + name_ + ": asset \"" + std::string(asset) + "\" is damaged (SHA-256 does not match)");
        }
        impl_->verified.emplace(asset);
    }
    return bytes;
}

std::optional<std::string> AssetBundle::loadText(std::string_view asset, std::string* error) {
    auto bytes = loadAsset(asset, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<AssetBundleManifest> AssetBundle::loadManifest(std::string& error) {
    auto text = loadText(AssetBundleManifest::kAssetName, &error);
    if (!text) return std::nullopt;
    auto m = AssetBundleManifest::parse(*text, error);
    if (!m) error = "manifest: " + error;
    return m;
}

// For callers that have no place for an error text: the reason goes to the log and the result is
// just empty.
std::optional<std::vector<unsigned char>> AssetBundle::read(const std::string& path) {
    std::string error;
    auto bytes = loadAsset(path, &error);
    if (!bytes) Log::error(error);
    return bytes;
}

// ---- AssetBundles ----

namespace {
std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>>& loaded() {
    // Created on first use, so it is ready whenever the first bundle is added.
    static std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>> m;
    return m;
}
std::string mountKey(std::string_view name) { return "bundle:" + std::string(name); }
}  // namespace

void AssetBundles::add(std::shared_ptr<AssetBundle> bundle) {
    if (!bundle) return;
    std::string name = bundle->name();
    // Mounts before the move below, which leaves the bundle pointer empty. A bundle already
    // registered under the same name is replaced in the map.
    Resources::mount(mountKey(name), bundle);
    loaded()[name] = std::move(bundle);
}

std::shared_ptr<AssetBundle> AssetBundles::get(std::string_view name) {
    auto it = loaded().find(name);
    return it == loaded().end() ? nullptr : it->second;
}

void AssetBundles::unload(std::string_view name) {
    Resources::unmount(mountKey(name));
    // Drops only the registry's reference; a caller that still holds the shared_ptr can go on
    // using the bundle.
    if (auto it = loaded().find(name); it != loaded().end()) loaded().erase(it);
}

void AssetBundles::unloadAll() {
    // The keys are built from the map's names, so unmounting has to come before the clear.
    for (const auto& [name, b] : loaded()) Resources::unmount(mountKey(name));
    loaded().clear();
}

std::vector<std::string> AssetBundles::names() {
    std::vector<std::string> out;
    for (const auto& [name, b] : loaded()) out.push_back(name);
    return out;
}

// ---- writing ----

bool writeRawZip(const fs::path& file, const std::vector<BundleSourceFile>& entries, std::string& error) {
    fs::path tmp = file;
    tmp += ".tmp";
    std::error_code ec;
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
    // Clears a leftover from an earlier run. The result is ignored, as there is usually nothing to
    // remove.
    fs::remove(tmp, ec);
    // libzip does not write a file for an archive without entries, so the rename would have
    // nothing to move.
    if (entries.empty()) {
        error = "an archive needs at least one entry";
        return false;
    }
    int code = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        error = "cannot create " + tmp.string() + ": " + zipError(code);
        return false;
    }
    for (const auto& e : entries) {
        // The final 0 means libzip neither copies nor frees the bytes. They are read in zip_close,
        // so entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t i = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            // Once added, the source belongs to the archive; only a source that was not accepted
            // is freed here.
            if (src) zip_source_free(src);
            error = "cannot add " + e.name + ": " + zip_strerror(za);
            zip_discard(za);
            return false;
        }
        auto ui = static_cast<zip_uint64_t>(i);
        // Media are compressed already: stored entries, and fixed times and attributes so the same
        // sources give the same bytes (dostime, unlike mtime, does not follow the time zone).
        zip_set_file_compression(za, ui, ZIP_CM_STORE, 0);
        zip_file_set_dostime(za, ui, 0, (0 << 9) | (1 << 5) | 1, 0);  // 1980-01-01 00:00
        // The Unix mode goes in the upper 16 bits: a regular file with permissions 0644.
        zip_file_set_external_attributes(za, ui, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
    }
    // This is where the data is really written. On failure the handle stays open, so it has to be
    // discarded.
    if (zip_close(za) != 0) {
        error = "cannot write " + tmp.string() + ": " + zip_strerror(za);
        zip_discard(za);
        return false;
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        error = "cannot rename " + tmp.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool writeBundle(const fs::path& file, const std::vector<std::string>& dependencies, std::vector<BundleSourceFile> assets,
                 std::string& error) {
    // Sorting makes the result independent of the order in which assets are given, and puts equal
    // names side by side for the duplicate test below.
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    BundleIndex index;
    index.dependencies = dependencies;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const auto& a = assets[i];
        // The index's own name is refused as well, since its entry is added to the same archive
        // further down.
        if (!isPlainBundleName(a.name) || a.name == BundleIndex::kEntryName) {
            error = "asset name \"" + a.name + "\" is not a plain relative name";
            return false;
        }
        if (i > 0 && assets[i - 1].name == a.name) {
            error = "asset \"" + a.name + "\" is given twice";
            return false;
        }
        // Size and hash are taken from the very bytes that will be stored, which is what
        // finishOpen and loadAsset compare against later.
        index.assets.push_back({a.name, a.bytes.size(), sha256Hex(a.bytes.data(), a.bytes.size())});
    }
    for (const auto& d : dependencies)
        if (!isPlainBundleName(d)) {
            error = "dependency \"" + d + "\" is not a plain relative name";
            return false;
        }
    std::string json = index.toJson();
    std::vector<BundleSourceFile> entries;
    entries.push_back({BundleIndex::kEntryName, std::vector<unsigned char>(json.begin(), json.end())});
    // The assets are moved out only now, after the index has been built from their names and
    // bytes.
    for (auto& a : assets) entries.push_back(std::move(a));
    return writeRawZip(file, entries, error);
}

}  // namespace eng
