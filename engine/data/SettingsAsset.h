#pragma once
// Settings assets: a record of a described type (a struct with a `describe`) kept as a JSON file
// under assets/settings/ and shared by everything that names it.
//
//   struct SpriteScriptObject { std::vector<std::string> sprites; static void describe(…); };
//   eng::SettingsAsset<SpriteScriptObject> SpritesOject;          // a component field
//   scene data:  "SpritesOject": "Sprite Settings"               // assets/settings/Sprite Settings.json
//   code:        auto a = eng::SettingsAsset<SpriteScriptObject>::load("Sprite Settings");
//
// - A path is read once per process and record type; every field and `load` naming it shares the
//   one record (changes made through `edit()` are seen by all of them). The file's keys must be
//   fields of the record; a missing, unreadable or wrong file is an error: in scene data a load
//   error naming the scene, in `load` an empty asset and one error in the log per path.
// - An empty asset (`null` in data, never set) reads as none: `get()` is null.
// - A record with a `void afterLoad()` has it called once its file has been read (to build what
//   the stored fields feed, such as containers it shares with others).
// - Paths are relative to assets/settings/ and may not leave assets/ (see Resources).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/data/JsonRecords.h"

namespace eng {

namespace settings_assets {
// The cached value of (path, type), loading it with `read` on first use. `error` is the load's
// error (kept for later askers too); `logIfNew` logs it the first time it is reported.
std::shared_ptr<void> find(const std::string& path, std::type_index type,
                           std::shared_ptr<void> (*read)(const std::string& text, const std::string& file,
                                                         std::string& error),
                           std::string& error);
void logOnce(const std::string& path, const std::string& error);
// Tests: forget every loaded asset.
void clearCache();
}  // namespace settings_assets

template <class T>
class SettingsAsset {
public:
    static constexpr bool kSettingsAsset = true;
    using value_type = T;

    SettingsAsset() = default;

    const T* get() const { return value_.get(); }
    // The record itself, for holders that must keep it alive beyond this asset.
    std::shared_ptr<T> shared() const { return value_; }
    T* edit() const { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    explicit operator bool() const { return value_ != nullptr; }
    const std::string& path() const { return path_; }
    bool operator==(const SettingsAsset& o) const { return value_ == o.value_; }

    // The asset at `path` (empty when it cannot be had; the error is logged once per path).
    static SettingsAsset load(std::string_view path) {
        SettingsAsset a;
        std::string error;
        if (!assign(a, std::string(path), error)) settings_assets::logOnce(std::string(path), error);
        return a;
    }
    // Scene loading: an empty path empties the asset.
    static bool assign(SettingsAsset& a, const std::string& path, std::string& error) {
        a.value_.reset();
        a.path_ = path;
        if (path.empty()) return true;
        a.value_ = std::static_pointer_cast<T>(settings_assets::find(path, typeid(T), &readAs, error));
        return a.value_ != nullptr;
    }
    // Tests and tools: an asset holding `value`, shared by nobody else.
    static SettingsAsset of(T value, std::string path = {}) {
        SettingsAsset a;
        a.value_ = std::make_shared<T>(std::move(value));
        a.path_ = std::move(path);
        return a;
    }

private:
    static std::shared_ptr<void> readAs(const std::string& text, const std::string& file, std::string& error) {
        auto v = std::make_shared<T>();
        if (!readRecordFile(text, *v, file, error)) return nullptr;
        if constexpr (requires(T& r) { r.afterLoad(); }) v->afterLoad();
        return v;
    }
    std::shared_ptr<T> value_;
    std::string path_;
};

}  // namespace eng
