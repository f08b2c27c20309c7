/*
 * Holds the objects as weak-style handles and draws from a working list that is refilled from the
 * full one when empty.
 */
#include "game/shared/RandomObjectPicker.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

// An object listed twice gets two turns per round.
RandomObjectPicker::RandomObjectPicker(const std::vector<eng::GameObject*>& objects) {
    for (eng::GameObject* g : objects) TempObjects.emplace_back(g);
    availableObjects = TempObjects;
}

eng::GameObject* RandomObjectPicker::GetRandom() {
    if (availableObjects.empty()) availableObjects = TempObjects;
    if (availableObjects.empty()) {
        if (!warned_) eng::Log::warning("RandomObjectPicker: no objects to pick from");
        warned_ = true;
        return nullptr;
    }
    const auto i = static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(availableObjects.size())));
    eng::Ref<eng::GameObject> picked = availableObjects[i];
    availableObjects.erase(availableObjects.begin() + static_cast<std::ptrdiff_t>(i));
    // A destroyed object still uses up its turn, so null does not by itself mean the picker is
    // empty.
    return picked.get();
}
