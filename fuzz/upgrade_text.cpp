// The stored upgrade text of a hero ("h_d_s"): any text reads as three levels without a crash, and
// the levels read store and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::int32_t hero = data[0] % 5;
    std::string state(reinterpret_cast<const char*>(data) + 1, size - 1);
    GameManager::processState(hero, state);
    const auto* levels = GameData::getInstance().heroState(hero);
    if (!levels) std::abort();
    // What was read, written back as the game stores it, reads the same again.
    const auto first = *levels;
    GameManager::processState(hero, std::to_string(first[0]) + "_" + std::to_string(first[1]) + "_" +
                                        std::to_string(first[2]));
    if (*levels != first) std::abort();
    eng::Log::clear();
    return 0;
}
