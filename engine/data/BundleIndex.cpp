/*
 * Turns the bundle index and the manifest into structs and back into JSON. Both parse functions go
 * through parseObject and then readVersion before they look at another key, so no text of a
 * different format version is interpreted. Small readers then check one key each; on a misfit they
 * write an error that starts with the value's JSON path and return false, at which the parse gives
 * up and returns nothing. Parsing checks names and digests, while the toJson functions write
 * whatever the structs hold.
 */
#include "engine/data/BundleIndex.h"

#include <set>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

using nlohmann::json;

bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Quotes a value from the text for an error message. It keeps at most 80 bytes, adding "..." when
// it cut, and puts '?' for control characters and double quotes, so a hostile or very long name
// cannot break up the message.
std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20 || c == '"') ? '?' : c;
    if (s.size() > 80) out += "...";
    return "\"" + out + "\"";
}

std::optional<json> parseObject(std::string_view text, std::string& error) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which has to
    // be tested before anything else is asked of it.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "invalid JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return j;
}

bool readVersion(const json& j, int& out, std::string& error) {
    auto it = j.find("formatVersion");
    // The kind is tested before get, which throws for a value that is not a number. 1.0 and "1"
    // are refused: the first is a float to nlohmann, the second a string.
    if (it == j.end() || !it->is_number_integer() || it->get<std::int64_t>() != BundleIndex::kFormatVersion) {
        error = "/formatVersion: expected " + std::to_string(BundleIndex::kFormatVersion);
        return false;
    }
    out = BundleIndex::kFormatVersion;
    return true;
}

bool readSize(const json& obj, const std::string& where, std::uint64_t& out, std::string& error) {
    auto it = obj.find("size");
    // Floats are refused even when whole, such as 12.0. So is an integer too large for 64 bits,
    // since nlohmann turns it into a float.
    if (it == obj.end() || !(it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0))) {
        error = where + "/size: expected a whole number of bytes";
        return false;
    }
    out = it->get<std::uint64_t>();
    return true;
}

// `out` must be empty on entry: a missing key or a value that is not a string leaves it untouched,
// and the emptiness test below is what reports all the failures, a wrong length or digit included.
// The callers pass fields of a freshly made entry.
bool readHex(const json& obj, const char* key, std::size_t digits, const std::string& where, std::string& out,
             std::string& error) {
    auto it = obj.find(key);
    if (it != obj.end() && it->is_string()) out = normaliseHex(it->get_ref<const std::string&>(), digits);
    if (out.empty()) {
        error = where + "/" + key + ": expected " + std::to_string(digits) + " hex digits";
        return false;
    }
    return true;
}

bool readName(const json& obj, const std::string& where, std::string& out, std::string& error) {
    auto it = obj.find("name");
    if (it == obj.end() || !it->is_string()) {
        error = where + "/name: expected a text";
        return false;
    }
    out = it->get<std::string>();
    if (!isPlainBundleName(out)) {
        error = where + "/name: " + shown(out) + " is not a plain relative name";
        return false;
    }
    return true;
}

bool readNameList(const json& obj, const char* key, bool required, const std::string& where,
                  std::vector<std::string>& out, std::string& error) {
    auto it = obj.find(key);
    // Only an absent key passes as optional. One that is present with null or another kind is an
    // error.
    if (it == obj.end() && !required) return true;
    if (it == obj.end() || !it->is_array()) {
        error = where + "/" + key + ": expected a list of names";
        return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& v = (*it)[i];
        // With an empty `where`, as for the index's own list, the third name is reported as
        // "/dependencies/2"; inside a manifest entry it is "/bundles/0/dependencies/2".
        std::string at = where + "/" + key + "/" + std::to_string(i);
        if (!v.is_string()) {
            error = at + ": expected a text";
            return false;
        }
        const auto& s = v.get_ref<const std::string&>();
        if (!isPlainBundleName(s)) {
            error = at + ": " + shown(s) + " is not a plain relative name";
            return false;
        }
        out.push_back(s);
    }
    return true;
}

}  // namespace

// Walks the name one segment at a time. Leading, trailing and doubled slashes all show up as an
// empty segment: for "a/" the second round starts at 2, the end of the text, and gets "".
// Backslashes, colons and spaces fail nameChar, so neither a drive prefix nor a Windows separator
// gets through, and refusing ".." keeps a name from climbing out of its root.
bool isPlainBundleName(std::string_view name) {
    if (name.empty() || name.size() > 1024) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = name.find('/', start);
        std::string_view seg = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg)
            if (!nameChar(c)) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string normaliseHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return {};
    std::string out(text);
    for (char& c : out) {
        // Folding to lower case comes before the digit test, which therefore needs only the
        // lower-case range. "AB" with 2 digits gives "ab"; "AG" gives an empty text, because 'g'
        // is never produced and 'G' is no digit.
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    }
    return out;
}

// Stops at the first misfit and returns no partial index. Names are compared byte by byte, so
// "A.svg" and "a.svg" are two assets. Dependencies are checked for their form only; whether they
// exist is not known here.
std::optional<BundleIndex> BundleIndex::parse(std::string_view text, std::string& error) {
    auto j = parseObject(text, error);
    if (!j) return std::nullopt;
    BundleIndex index;
    if (!readVersion(*j, index.formatVersion, error)) return std::nullopt;
    if (!readNameList(*j, "dependencies", false, "", index.dependencies, error)) return std::nullopt;
    auto assets = j->find("assets");
    if (assets == j->end() || !assets->is_array()) {
        error = "/assets: expected a list";
        return std::nullopt;
    }
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < assets->size(); ++i) {
        const json& a = (*assets)[i];
        std::string where = "/assets/" + std::to_string(i);
        if (!a.is_object()) {
            error = where + ": expected an object";
            return std::nullopt;
        }
        BundleAssetEntry e;
        if (!readName(a, where, e.name, error) || !readSize(a, where, e.size, error) ||
            !readHex(a, "sha256", 64, where, e.sha256, error))
            return std::nullopt;
        // The index cannot list itself: its digest would have to be part of the text that it is
        // the digest of.
        if (e.name == kEntryName) {
            error = where + "/name: \"bundle.json\" is the index itself";
            return std::nullopt;
        }
        // insert copies the name, so the entry can still be moved into the list afterwards.
        if (!seen.insert(e.name).second) {
            error = where + "/name: " + shown(e.name) + " is listed twice";
            return std::nullopt;
        }
        index.assets.push_back(std::move(e));
    }
    return index;
}

// The bytes are stable because nlohmann's default object keeps its keys sorted, whatever order
// they are given in here. The assets and dependencies are arrays and keep the order of the
// vectors, so a caller that wants equal bytes must supply them in the same order.
std::string BundleIndex::toJson() const {
    json assetsJson = json::array();
    for (const auto& a : assets) assetsJson.push_back({{"name", a.name}, {"sha256", a.sha256}, {"size", a.size}});
    json j = {{"assets", assetsJson}, {"dependencies", dependencies}, {"formatVersion", formatVersion}};
    return j.dump(1, '\t') + "\n";
}

// A linear scan. The pointer leads into `assets` and is invalid once that vector is changed or
// destroyed.
const BundleAssetEntry* BundleIndex::find(std::string_view name) const {
    for (const auto& a : assets)
        if (a.name == name) return &a;
    return nullptr;
}

std::optional<AssetBundleManifest> AssetBundleManifest::parse(std::string_view text, std::string& error) {
    auto j = parseObject(text, error);
    if (!j) return std::nullopt;
    int version = 0;
    if (!readVersion(*j, version, error)) return std::nullopt;
    auto list = j->find("bundles");
    if (list == j->end() || !list->is_array()) {
        error = "/bundles: expected a list";
        return std::nullopt;
    }
    AssetBundleManifest m;
    // Collects the name of each bundle for two checks: duplicates during the loop, and
    // dependencies once it is complete. Checking dependencies afterwards lets a bundle depend on
    // one that the text lists further down.
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& b = (*list)[i];
        std::string where = "/bundles/" + std::to_string(i);
        if (!b.is_object()) {
            error = where + ": expected an object";
            return std::nullopt;
        }
        ManifestBundle e;
        if (!readName(b, where, e.name, error) || !readHex(b, "hash", 32, where, e.hash, error) ||
            !readSize(b, where, e.size, error) || !readHex(b, "sha256", 64, where, e.sha256, error) ||
            !readNameList(b, "dependencies", false, where, e.dependencies, error))
            return std::nullopt;
        if (!names.insert(e.name).second) {
            error = where + "/name: bundle " + shown(e.name) + " is listed twice";
            return std::nullopt;
        }
        m.bundles.push_back(std::move(e));
    }
    // Every dependency needs its own entry: without one there is no hash or size to check it by.
    for (const auto& b : m.bundles)
        for (const auto& d : b.dependencies)
            if (!names.count(d)) {
                error = "bundle " + shown(b.name) + " depends on " + shown(d) + ", which the manifest does not list";
                return std::nullopt;
            }
    return m;
}

std::string AssetBundleManifest::toJson() const {
    json list = json::array();
    for (const auto& b : bundles)
        list.push_back({{"dependencies", b.dependencies},
                        {"hash", b.hash},
                        {"name", b.name},
                        {"sha256", b.sha256},
                        {"size", b.size}});
    json j = {{"bundles", list}, {"formatVersion", BundleIndex::kFormatVersion}};
    return j.dump(1, '\t') + "\n";
}

std::vector<std::string> AssetBundleManifest::getAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& b : bundles) out.push_back(b.name);
    return out;
}

// Returns the stored list as it is and follows no links: indirect dependencies are there only if
// the manifest's entry names them. An unlisted bundle and one without dependencies both give an
// empty list; use find to tell them apart.
std::vector<std::string> AssetBundleManifest::getAllDependencies(std::string_view name) const {
    const ManifestBundle* b = find(name);
    return b ? b->dependencies : std::vector<std::string>{};
}

std::string AssetBundleManifest::getAssetBundleHash(std::string_view name) const {
    const ManifestBundle* b = find(name);
    return b ? b->hash : std::string();
}

const ManifestBundle* AssetBundleManifest::find(std::string_view name) const {
    for (const auto& b : bundles)
        if (b.name == name) return &b;
    return nullptr;
}

}  // namespace eng
