#pragma once
// The one process-wide record of the game and economy state. Battle classes and screens read and
// write its fields directly; a screen that shows one redraws it when sent "refreshView".
//
// `getInstance()` creates the record on first use (before or after GameManager); its lasting part
// (levels, crystals, support boxes, upgrade levels, mute flags) is filled from the settings store by
// GameManager's first-use set-up, its per-level part is reset by `init()`. Main thread only.
#include <array>
#include <cstdint>
#include <string>

class GameData {
public:
    // The highest upgrade level of a hero stat (levels run 0..6).
    static constexpr std::int32_t kMaxUpgradeLevel = 6;

    static GameData* instance;  // the one record; null until getInstance

    std::int32_t isSoundOn = 0;  // music muted when nonzero (despite the name)
    std::int32_t isSfxOn = 0;    // sound effects muted when nonzero
    static inline std::string lastWindow;
    static inline bool isAds = true;  // ads allowed; cleared by a stored "isAds" other than 0
    // Upgrade levels [health, damage, speed] of blademan, pistolman, bombman, gunman, sawman.
    std::array<std::int32_t, 3> hero0State{0, 0, 0};
    std::array<std::int32_t, 3> hero1State{0, 0, 0};
    std::array<std::int32_t, 3> hero2State{0, 0, 0};
    std::array<std::int32_t, 3> hero3State{0, 0, 0};
    std::array<std::int32_t, 3> hero4State{0, 0, 0};
    float timeScale = 1;  // the time scale to restore after a pause
    bool isLock = false;  // the battle is decided
    std::int32_t cLevel = 0;       // the level being played, from 0; -1 in the driver's test mode
    std::int32_t levelPassed = 0;  // index of the newest unlocked level
    std::int32_t coin = 0;
    std::int32_t nPeople = 0;  // heroes on the field
    std::int32_t people = 5;   // population cap
    std::int32_t rage = 0;
    std::int32_t timeelaspe = 0;  // seconds on the level clock
    std::int32_t nCrystal = 0;
    std::int32_t nSuperBox = 0;
    std::int32_t heroBuild = 0;
    std::int32_t heroDied = 0;
    std::int32_t enemyKilled = 0;
    std::int32_t beKilled = 0;
    std::int32_t unitScore = 0;
    std::int32_t otherScore = 0;
    std::int32_t bestScore = 0;  // the total of the latest result
    bool isPause = false;
    bool isWin = false;
    bool isFail = false;

    static GameData& getInstance();

    // The per-level reset: coin 100, people 5, timeScale 1, the level counters zero, the flags
    // cleared. Keeps levels, crystals, support boxes, upgrade levels, mute flags and bestScore, and
    // touches no stored key.
    void init();

    // The upgrade array of hero index 0..4 (blademan … sawman); null for any other index.
    std::array<std::int32_t, 3>* heroState(std::int32_t index);

    // The game's own texts always use language 0, whatever the device's language.
    static std::int32_t GetSystemLaguage() { return 0; }

    // Tests: drops the record so the next getInstance makes a fresh one.
    static void destroyInstanceForTests();
};
