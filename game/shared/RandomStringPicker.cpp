/*
 * Draws by removing a random entry from a working list, which is copied again from allStrings_
 * once it is used up.
 */
#include "game/shared/RandomStringPicker.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

RandomStringPicker::RandomStringPicker(std::vector<std::string> strings)
    : availableStrings(strings), allStrings_(std::move(strings)) {}

std::optional<std::string> RandomStringPicker::GetRandomString() {
    if (availableStrings.empty()) availableStrings = allStrings_;
    // Still empty after the refill means the picker was built without texts.
    if (availableStrings.empty()) {
        if (!warned_) eng::Log::warning("RandomStringPicker: no texts to pick from");
        warned_ = true;
        return std::nullopt;
    }
    const auto i = static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(availableStrings.size())));
    // Moving is fine because the emptied slot is erased next and allStrings_ keeps its own copy.
    std::string picked = std::move(availableStrings[i]);
    availableStrings.erase(availableStrings.begin() + static_cast<std::ptrdiff_t>(i));
    return picked;
}
