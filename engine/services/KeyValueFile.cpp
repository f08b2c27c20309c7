/*
 * Keeps a map of typed values in memory and exchanges it with one JSON file on disk. Public
 * operations take mutex_ and then call the helpers, which expect it held and must not lock again,
 * since std::mutex is not recursive. Accessors go through ensureLoaded, so the first use pulls the
 * file in through loadLocked and parse. A load leaves the file's values, an empty store, or an
 * empty store with saveBlock_ set, which saveLocked tests before it writes. Content goes back
 * through serialiseLocked, and dirty_ tells saveIfDirty whether that is needed.
 */
#include "engine/services/KeyValueFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/services/SaveStatus.h"
#include "engine/base/Paths.h"
#include "engine/services/AtomicFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {
namespace {

// Tested for equality in parse, so raising it makes files with the old number count as damaged
// unless parse learns to accept both.
constexpr int kFormat = 1;
// parse treats a name other than the first three as flags, so a section added here needs its own
// branch there and in serialiseLocked.
const char* const kSections[] = {"ints", "reals", "texts", "flags"};

// Carries the reason a file's content was rejected; loadLocked catches it and hands the text to
// moveAside.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// JSON has no literal for NaN or the infinities, hence the texts. Widening a float to double is
// exact, so the cast in realFromJson restores the same value: 0.1f is written as
// 0.10000000149011612 and reads back as 0.1f.
json realToJson(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(v);
}

float realFromJson(const std::string& key, const json& j) {
    if (j.is_number()) {
        double d = j.get<double>();
        // A double such as 1e39 lies beyond the float maximum (about 3.4e38), and converting it
        // would be undefined, so it is rejected before the cast.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            throw Damaged("real \"" + key + "\" out of range");
        return static_cast<float>(d);
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    // Also reached by texts other than the three exact spellings, "nan" for instance.
    throw Damaged("\"" + key + "\" is not a real");
}

// Returns only when the whole document is accepted, so one bad entry rejects the file instead of
// leaving half of it loaded. A missing section counts as empty; unknown top-level names are
// ignored and so vanish at the next save.
std::map<std::string, KeyValueFile::Value, std::less<>> parse(const std::string& text) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw Damaged("not JSON");
    if (!doc.is_object()) throw Damaged("not a JSON object");
    auto fmt = doc.find("format");
    if (fmt == doc.end() || !fmt->is_number_integer()) throw Damaged("no format number");
    if (fmt->get<std::int64_t>() != kFormat)
        throw Damaged("format " + fmt->dump() + " is not " + std::to_string(kFormat));

    std::map<std::string, KeyValueFile::Value, std::less<>> out;
    auto put = [&](const std::string& key, KeyValueFile::Value v) {
        // The sections share one map, so a key found in both "ints" and "flags" fails here. A key
        // repeated inside one section does not: the JSON parser has already reduced it to one
        // entry.
        if (!out.emplace(key, std::move(v)).second) throw Damaged("\"" + key + "\" is in two sections");
    };
    for (const char* section : kSections) {
        auto it = doc.find(section);
        if (it == doc.end()) continue;
        if (!it->is_object()) throw Damaged(std::string("section ") + section + " is not an object");
        const std::string name = section;
        for (auto& [key, v] : it->items()) {
            if (name == "ints") {
                if (!v.is_number_integer()) throw Damaged("\"" + key + "\" is not an integer");
                // Non-negative integers are held unsigned by the library. Read as signed,
                // 18446744073709551615 would become -1 and pass, so those are compared unsigned:
                // 2147483647 is accepted, 2147483648 is not.
                if (v.is_number_unsigned() ? v.get<std::uint64_t>() > INT32_MAX
                                           : (v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX))
                    throw Damaged("integer \"" + key + "\" out of range");
                put(key, static_cast<std::int32_t>(v.get<std::int64_t>()));
            } else if (name == "reals") {
                put(key, realFromJson(key, v));
            } else if (name == "texts") {
                if (!v.is_string()) throw Damaged("\"" + key + "\" is not a text");
                put(key, v.get<std::string>());
            } else {
                if (!v.is_boolean()) throw Damaged("\"" + key + "\" is not a flag");
                put(key, v.get<bool>());
            }
        }
    }
    return out;
}

}  // namespace

KeyValueFile::KeyValueFile(std::string fileName, std::string label)
    : fileName_(std::move(fileName)), label_(std::move(label)) {}

void KeyValueFile::setFolder(fs::path folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
    // saveBlock_ may keep its old text here, because saveLocked loads before testing it and
    // loadLocked clears it.
    loaded_ = false;
    values_.clear();
    dirty_ = false;
}

fs::path KeyValueFile::filePath() const {
    std::lock_guard lock(mutex_);
    return filePathLocked();
}

// Creates the folder as a side effect, even when the path is only asked for. The error code keeps
// a failed creation from throwing; the path is returned regardless.
fs::path KeyValueFile::filePathLocked() const {
    if (!folder_.empty()) {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        return folder_ / fileName_;
    }
    return Paths::dataDir() / fileName_;
}

void KeyValueFile::reload() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    values_.clear();
    dirty_ = false;
}

void KeyValueFile::ensureLoaded() const {
    if (!loaded_) loadLocked();
}

// Renames to the first free number: with ".damaged-1" taken, the file becomes ".damaged-2". Only
// one rename is tried; if it fails, saves are blocked, because the damaged file still sits where a
// save would write.
void KeyValueFile::moveAside(const fs::path& file, const std::string& reason) const {
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        fs::path aside = file;
        aside += ".damaged-" + std::to_string(n);
        // symlink_status does not follow links, so a dangling link counts as taken. A rename would
        // otherwise silently replace it.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        if (ec) {
            refuseSaves(file.string() + " is damaged (" + reason + ") and could not be moved aside (" + ec.message() +
                        "); defaults loaded");
        } else {
            Log::warning(label_ + ": " + file.string() + " is damaged (" + reason + "); moved aside to " +
                         aside.filename().string() + ", defaults loaded");
        }
        return;
    }
    refuseSaves(file.string() + " is damaged (" + reason + ") and there is no free name to move it aside");
}

void KeyValueFile::refuseSaves(const std::string& why) const {
    saveBlock_ = why;
    Log::error(label_ + ": " + why + "; it stays as it is and nothing is saved over it until it loads");
}

namespace {

// Reads the whole of a regular file through `fd`; false on a read error (errno set).
bool readAll(int fd, std::string& out, std::size_t expected) {
    out.clear();
    // The size is only a hint, as the loop reads to end of file. A failed allocation throws to
    // loadLocked, which still closes the descriptor.
    out.reserve(expected);
    char buf[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > KeyValueFile::kMaxFileBytes) return true;  // grew while read: the caller refuses it
    }
}

}  // namespace

void KeyValueFile::loadLocked() const {
    // Set before reading, so a failed load is not repeated on each access; reload() or setFolder()
    // allows another attempt, which also starts with no save block.
    loaded_ = true;
    values_.clear();
    saveBlock_.clear();
    const fs::path file = filePathLocked();
    // Only content that fails to parse is damage. A file that exists but cannot be opened or read
    // (out of file handles, EIO, EACCES, ENOMEM) stays where it is, and no save overwrites it with
    // the defaults loaded in its place. O_NONBLOCK: opening a FIFO in its place must not hang.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) return;  // first run: no file yet
        refuseSaves(file.string() + " cannot be opened (" + std::strerror(err) + ")");
        return;
    }
    struct ::stat st {};
    if (::fstat(fd, &st) != 0) {
        // Kept before close, which may change errno.
        int err = errno;
        ::close(fd);
        refuseSaves(file.string() + " cannot be read (" + std::strerror(err) + ")");
        return;
    }
    // A folder can be opened read-only, so one in the file's place gets this far.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        moveAside(file, "unreadable: not a regular file");
        return;
    }
    // Checked before any memory is reserved. The limit is inclusive: 16777216 bytes pass, one more
    // does not.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        moveAside(file, "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
        return;
    }
    std::string text;
    bool readOk = false;
    int err = 0;
    try {
        readOk = readAll(fd, text, static_cast<std::size_t>(st.st_size));
        err = errno;
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    ::close(fd);
    if (!readOk) {
        refuseSaves(file.string() + " cannot be read (" + std::strerror(err) + ")");
        return;
    }
    // The file may have grown after fstat, so what was actually read is measured too.
    if (text.size() > kMaxFileBytes) {
        moveAside(file, "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
        return;
    }
    try {
        values_ = parse(text);
    } catch (const Damaged& e) {
        values_.clear();
        moveAside(file, e.what());
    } catch (const std::bad_alloc&) {
        values_.clear();
        refuseSaves(file.string() + " cannot be loaded (out of memory)");
    }
}

bool KeyValueFile::has(std::string_view key) const {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return values_.find(key) != values_.end();
}

std::optional<KeyValueFile::Value> KeyValueFile::find(std::string_view key) const {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void KeyValueFile::set(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    // std::less<> lets the view be looked up directly; a std::string is built only for a new key.
    auto it = values_.find(key);
    if (it == values_.end()) {
        // Values of different kinds compare unequal, so integer 1 is replaced by flag true.
        // Setting an equal value leaves the store clean, except NaN, which never equals itself.
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second == value) {
        return;
    } else {
        it->second = std::move(value);
    }
    dirty_ = true;
}

bool KeyValueFile::erase(std::string_view key) {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    dirty_ = true;
    return true;
}

void KeyValueFile::clear() {
    std::lock_guard lock(mutex_);
    // Without loading first, a clear before any other use would see an empty map, return, and
    // leave the old entries on disk.
    ensureLoaded();
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::string KeyValueFile::serialise() const {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return serialiseLocked();
}

// Sorts values into sections by the kind each one holds. Sections without entries are still
// written as empty objects.
std::string KeyValueFile::serialiseLocked() const {
    json doc = json::object();
    doc["format"] = kFormat;
    json ints = json::object(), reals = json::object(), texts = json::object(), flags = json::object();
    for (const auto& [key, v] : values_) {
        if (auto* i = std::get_if<std::int32_t>(&v)) ints[key] = *i;
        else if (auto* f = std::get_if<float>(&v)) reals[key] = realToJson(*f);
        else if (auto* s = std::get_if<std::string>(&v)) texts[key] = *s;
        else flags[key] = std::get<bool>(v);
    }
    doc["ints"] = std::move(ints);
    doc["reals"] = std::move(reals);
    doc["texts"] = std::move(texts);
    doc["flags"] = std::move(flags);
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool KeyValueFile::saveLocked() {
    // A save may be the first use: loading now keeps the file's entries from being replaced by an
    // empty map, and decides whether saves are blocked.
    ensureLoaded();
    const fs::path file = filePathLocked();
    if (!saveBlock_.empty()) {
        SaveStatus::reportFailure(label_, "save refused: " + saveBlock_);
        return false;
    }
    std::string error;
    if (!writeFileAtomically(file, serialiseLocked(), &error)) {
        SaveStatus::reportFailure(label_, error);
        return false;
    }
    // Cleared only after a successful write, so a later saveIfDirty tries again after a failure.
    dirty_ = false;
    return true;
}

bool KeyValueFile::save() {
    std::lock_guard lock(mutex_);
    return saveLocked();
}

bool KeyValueFile::saveIfDirty() {
    std::lock_guard lock(mutex_);
    // A clean store returns true without touching the disk, even while saves are blocked.
    if (!dirty_) return true;
    return saveLocked();
}

bool KeyValueFile::dirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

}  // namespace eng
