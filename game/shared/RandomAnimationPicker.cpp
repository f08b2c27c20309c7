/*
 * Keeps a full list and a shrinking list of clips; each draw removes one clip from the latter,
 * which is refilled when it runs out.
 */
#include "game/shared/RandomAnimationPicker.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

// availableAnimations is declared first, so it copies the argument before TempAnimations moves it
// away; swapping the fields would break this.
RandomAnimationPicker::RandomAnimationPicker(std::vector<Clip> animations)
    : availableAnimations(animations), TempAnimations(std::move(animations)) {}

RandomAnimationPicker::Clip RandomAnimationPicker::GetRandom() {
    if (availableAnimations.empty()) availableAnimations = TempAnimations;
    if (availableAnimations.empty()) {
        if (!warned_) eng::Log::warning("RandomAnimationPicker: no animations to pick from");
        warned_ = true;
        return nullptr;
    }
    // The upper bound is exclusive: three clips give indices 0 to 2.
    const auto i = static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(availableAnimations.size())));
    Clip picked = availableAnimations[i];
    availableAnimations.erase(availableAnimations.begin() + static_cast<std::ptrdiff_t>(i));
    return picked;
}
