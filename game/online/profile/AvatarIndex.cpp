/*
 * Turns the stored avatar setting into an index that is in range for a sprite list; `stored` does
 * not check the range, `inList` and `sprite` do.
 */
#include "game/online/profile/AvatarIndex.h"

#include "engine/services/SettingsStore.h"
#include "game/shared/Extensions.h"

namespace AvatarIndex {

std::int32_t stored() {
    auto& store = eng::SettingsStore::get();
    if (!store.hasKey("avatarIndex")) return 0;
    // Serves as the "not an integer" mark: when the read gives it back although the key exists,
    // the value is read as text.
    constexpr std::int32_t kNone = INT32_MIN;
    std::int32_t v = store.getInt("avatarIndex", kNone);
    if (v != kNone) return v;
    return Extensions::ToInt(store.getString("avatarIndex", ""), 0);
}

// With 5 sprites, 4 stays 4, while 5 and -1 give 0. A count of 0 gives 0 as well, so `sprite`
// tests for an empty list first.
std::int32_t inList(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : 0;
}

// The result points into the caller's vector and is valid only while that vector is unchanged.
const std::string* sprite(const std::vector<std::string>& sprites, std::int32_t index) {
    if (sprites.empty()) return nullptr;
    return &sprites[static_cast<std::size_t>(inList(index, sprites.size()))];
}

}  // namespace AvatarIndex
