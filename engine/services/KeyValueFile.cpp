#include "engine/services/KeyValueFile.h"

#include <cmath>
#include <fstream>
#include <iterator>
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

constexpr int kFormat = 1;
const char* const kSections[] = {"ints", "reals", "texts", "flags"};

struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

json realToJson(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(v);
}

float realFromJson(const std::string& key, const json& j) {
    if (j.is_number()) {
        double d = j.get<double>();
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
    throw Damaged("\"" + key + "\" is not a real");
}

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
    loaded_ = false;
    values_.clear();
    dirty_ = false;
}

fs::path KeyValueFile::filePath() const {
    std::lock_guard lock(mutex_);
    return filePathLocked();
}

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

void KeyValueFile::moveAside(const fs::path& file, const std::string& reason) const {
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        fs::path aside = file;
        aside += ".damaged-" + std::to_string(n);
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        if (ec) {
            Log::error(label_ + ": " + file.string() + " is damaged (" + reason + ") and could not be moved aside (" +
                       ec.message() + "); defaults loaded");
        } else {
            Log::warning(label_ + ": " + file.string() + " is damaged (" + reason + "); moved aside to " +
                         aside.filename().string() + ", defaults loaded");
        }
        return;
    }
    Log::error(label_ + ": " + file.string() + " is damaged (" + reason + "); no free name to move it aside");
}

void KeyValueFile::loadLocked() const {
    loaded_ = true;
    values_.clear();
    const fs::path file = filePathLocked();
    std::error_code ec;
    auto st = fs::symlink_status(file, ec);
    if (ec || !fs::exists(st)) return;  // first run: no file yet
    std::ifstream in(file, std::ios::binary);
    if (!fs::is_regular_file(fs::status(file, ec)) || !in) {
        moveAside(file, "unreadable");
        return;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        moveAside(file, "unreadable");
        return;
    }
    in.close();
    try {
        values_ = parse(text);
    } catch (const Damaged& e) {
        values_.clear();
        moveAside(file, e.what());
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
    auto it = values_.find(key);
    if (it == values_.end()) {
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
    ensureLoaded();
    const fs::path file = filePathLocked();
    std::string error;
    if (!writeFileAtomically(file, serialiseLocked(), &error)) {
        SaveStatus::reportFailure(label_, error);
        return false;
    }
    dirty_ = false;
    return true;
}

bool KeyValueFile::save() {
    std::lock_guard lock(mutex_);
    return saveLocked();
}

bool KeyValueFile::saveIfDirty() {
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    return saveLocked();
}

bool KeyValueFile::dirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

}  // namespace eng
