#pragma once
// The busiest battle, for the benchmarks that need it (bench_battle, bench_screens): the Game scene
// with 150 enemies (the seven kinds) and 135 heroes (the five kinds) alive along the lane, at time
// scale 3, from seed 7, as tests/scenarios/battle_replay plays it. The level is marked decided, so
// the player's base ignores blows and the battle goes on; three seconds of battle are run first,
// until the fronts have met. `topUp()` brings both sides back to their counts between frames
// (untimed in every benchmark), so the counts hold for the whole run.
// The level's start panel stays open over the field (the battle is set going under it), so a drawn
// frame includes the panel and its full-screen dimming; a frame of real play has neither.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/app/Application.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/LevelGenerator.h"
#include "game/battle/TestGenerator.h"
#include "game/battle/enemy/EnemyBase.h"
#include "game/battle/hero/HeroBase.h"
#include "game/battle/musicScript.h"

namespace bench {

constexpr std::size_t kBusiestEnemies = 150;
constexpr std::size_t kBusiestHeroes = 135;
constexpr std::uint64_t kBusiestSeed = 7;
constexpr float kBattleFrame = 1.0f / 60.0f;

// Units of a side that are alive (the templates wait with their behaviour off).
template <class T>
std::size_t aliveUnits() {
    std::size_t n = 0;
    for (T* u : eng::findObjectsOfType<T>())
        if (u->enabled() && !u->isDead) ++n;
    return n;
}

// The kind each side makes next; set back by setUpBusiestBattle, so every set-up plays the same
// battle (a benchmark that sets up several times compares like with like).
inline int nextEnemy = 0, nextHero = 0;

// Brings both sides back to their counts, with the kinds in turn.
inline void topUp(std::size_t enemies = kBusiestEnemies, std::size_t heroes = kBusiestHeroes) {
    auto* spawner = eng::findObjectOfType<LevelGenerator>();
    auto* driver = eng::findObjectOfType<TestGenerator>();
    if (!spawner || !driver) return;
    for (std::size_t n = aliveUnits<EnemyBase>(); n < enemies; ++n) spawner->createZombie(1 + nextEnemy++ % 7);
    for (std::size_t n = aliveUnits<HeroBase>(); n < heroes; ++n) {
        driver->createHero(1 + nextHero++ % 5);
        GameData::getInstance().nPeople += 1;
    }
    GameData::getInstance().coin = 1000000;
}

// The engine's systems and the game's types, once per process. `beforePhysics` and `afterPhysics`
// run just before and after the 2D physics registers its step (a benchmark that times the step
// puts a hook on each side).
inline void installBattleSystems(const std::function<void()>& beforePhysics = {},
                                 const std::function<void()>& afterPhysics = {}) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (beforePhysics) beforePhysics();
    eng::registerPhysics2DTypes();
    if (afterPhysics) afterPhysics();
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    eng::Input::install();
    eng::registerUiTypes();
    eng::AudioSystem::install();
    registerGameTypes();
}

// A fresh engine with the busiest battle under way (from `seed`: the same seed, the same battle);
// false when the scene or its templates did not load. Call installBattleSystems first when hooks
// must come before the physics step.
inline bool setUpBusiestBattle(std::size_t enemies = kBusiestEnemies, std::size_t heroes = kBusiestHeroes,
                               std::uint64_t seed = kBusiestSeed) {
    installBattleSystems();
    eng::Log::setEcho(false);
    eng::Engine::reset();
    eng::Time::setTimeScale(1);
    eng::Screen::setSize(1280, 720);
    GameManager::destroyInstanceForTests();
    GameData::destroyInstanceForTests();
    musicScript::instance = nullptr;
    auto dir = std::filesystem::temp_directory_path() / "basekeep-bench-battle";
    std::filesystem::create_directories(dir);
    eng::SettingsStore::resetForTests(dir);
    eng::Random::seed(seed);
    nextEnemy = 0;
    nextHero = 0;
    GameData::getInstance().init();
    GameData::getInstance().isLock = true;  // a decided level: the player's base ignores blows
    if (!eng::SceneManager::loadSceneNow("Game")) return false;
    eng::Engine::runFrames(2, kBattleFrame);

    GameData::getInstance().coin = 1000000;
    topUp(enemies, heroes);
    eng::Engine::runFrames(1, kBattleFrame);  // the units' start-up
    eng::Time::setTimeScale(3);
    for (int i = 0; i < 180; ++i) {  // three seconds of battle, until the fronts have met
        topUp(enemies, heroes);
        eng::Engine::runFrame(kBattleFrame);
    }
    return true;
}

// Drawing as a machine without a GPU does it: a headless 1280x720 device with SDL's software
// renderer (SDL_RENDER_DRIVER=software, as tools/run-bench sets), the world's renderers and the
// UI installed; null without a device. Call before setUpBusiestBattle, and stopDrawing after.
inline std::unique_ptr<eng::Graphics> startDrawing() {
    eng::GraphicsOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    std::unique_ptr<eng::Graphics> g = eng::Graphics::create(o);
    if (!g) return g;
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    eng::Application::loadSortingLayers();  // as a start reads them from build.json
    eng::RenderSystem::install();
    eng::UiSystem::uninstall();
    eng::UiSystem::install();
    return g;
}

inline void stopDrawing() {
    eng::Time::setTimeScale(1);
    eng::Engine::reset();
    eng::UiSystem::uninstall();
    eng::RenderSystem::uninstall();
}

}  // namespace bench
