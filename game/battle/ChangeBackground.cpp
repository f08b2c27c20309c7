/*
 * Puts one sprite on the renderer at start; the empty-list check also keeps the modulo from
 * dividing by zero.
 */
#include "game/battle/ChangeBackground.h"

#include "engine/base/Log.h"
#include "game/battle/GameData.h"

void ChangeBackground::start() {
    if (danhSachWave.empty()) {
        eng::Log::warning("ChangeBackground: no background sprites");
        return;
    }
    if (!background) {
        eng::Log::warning("ChangeBackground: no background renderer");
        return;
    }
    auto n = static_cast<std::int64_t>(danhSachWave.size());
    // Adding n keeps a negative level in range: with 4 sprites, -1 gives 3 and 9 gives 1.
    std::int64_t i = ((GameData::getInstance().levelPassed % n) + n) % n;
    background->sprite = danhSachWave[static_cast<std::size_t>(i)];
}
