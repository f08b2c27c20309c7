/*
 * Owns the single game record and hands it out by reference, creating it on the first request. A
 * function-local static holds the ownership while the public raw pointer is the one tested, so the
 * two must be set and cleared together.
 */
#include "game/battle/GameData.h"

#include <memory>

GameData* GameData::instance = nullptr;

namespace {
std::unique_ptr<GameData>& holder() {
    static std::unique_ptr<GameData> h;
    return h;
}
}  // namespace

GameData& GameData::getInstance() {
    if (!instance) {
        holder() = std::make_unique<GameData>();
        instance = holder().get();
    }
    return *instance;
}

void GameData::init() {
    coin = 100;
    people = 5;
    timeScale = 1;
    nPeople = 0;
    rage = 0;
    timeelaspe = 0;
    heroBuild = 0;
    heroDied = 0;
    enemyKilled = 0;
    beKilled = 0;
    unitScore = 0;
    otherScore = 0;
    isLock = false;
    isPause = false;
    isWin = false;
    isFail = false;
}

// The result points into the record, so writing through it changes the stored levels directly.
std::array<std::int32_t, 3>* GameData::heroState(std::int32_t index) {
    switch (index) {
        case 0: return &hero0State;
        case 1: return &hero1State;
        case 2: return &hero2State;
        case 3: return &hero3State;
        case 4: return &hero4State;
        default: return nullptr;
    }
}

void GameData::destroyInstanceForTests() {
    // The pointer is cleared before the record is freed. The static members outlive the record, so
    // they are reset by hand.
    instance = nullptr;
    holder().reset();
    lastWindow.clear();
    isAds = true;
}
