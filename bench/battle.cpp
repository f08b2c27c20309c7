// One headless frame of the battle scene "Game" at its busiest: 150 enemies (the seven kinds) and
// 135 heroes (the five kinds) alive and fighting along the lane, at time scale 3, so every frame of
// 1/60 s runs two or three physics steps. The units are made as the spawner and the level driver
// make them (clones of the scene's templates sent "startMove", at the enemy base and at the
// player's base); they fight, die, pay, throw and blow up as in a level. The level is marked decided,
// so the player's base ignores blows and the battle goes on. Before each timed frame the fallen (and
// the heroes that walked past the enemy base) are replaced, untimed, so both counts hold at their
// caps for the whole run; only Engine::runFrame is timed.
// Reported: the mean cost of one frame as a fraction of a 16.7 ms frame (counter "frame_share";
// goal: under 0.1), in milliseconds, the units alive and the kills and hero losses per frame. The
// benchmark's own Time column includes the untimed replacements; read frame_share.
//
// BM_BattleFrameDrawnAtItsBusiest: the same battle with drawing, as a machine without a GPU shows
// it: a headless 1280x720 device with SDL's software renderer, the world's sprites and the HUD drawn
// every frame and presented. Timed per frame: Engine::runFrame with its Render stage (sprites and
// HUD) and present, mirrored sprites through the device's default path ("frame_ms", "frame_share").
// Then, on the very same world state and untimed for the frame, the world and the HUD are drawn
// again once per way of drawing mirrored and turned sprites, each timed alone ("draw_<way>_ms":
// "default" = the device's choice on the software renderer (mirrors from a cached mirrored texture,
// turned sprites as SDL_RenderGeometry triangles); "sdlcopyex" = SDL_RenderCopyEx for both, as
// before; "geometry" = triangles for both; "plain" = every sprite drawn as a plain copy, neither
// mirrored nor turned), so the ways are compared side by side on identical frames. The walking
// units' sprites turn by a few degrees as they step (their animation), so most of the field is
// turned rather than mirrored. "vs_plain" = the drawn frame / the same frame with every sprite a
// plain copy (frame - draw_default + draw_plain); "sprites_mirrored" and "sprites_turned" count
// the active sprites of each kind at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiSystem.h"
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

using namespace eng;

namespace {

constexpr int kEnemies = 150;
constexpr int kHeroes = 135;
constexpr float kFrame = 1.0f / 60.0f;

template <class T>
std::size_t alive() {
    std::size_t n = 0;
    for (T* u : findObjectsOfType<T>())
        if (u->enabled() && !u->isDead) ++n;  // the templates wait with their behaviour off
    return n;
}

// Brings both sides back to their counts, with the kinds in turn.
void topUp() {
    static int nextEnemy = 0, nextHero = 0;
    auto* spawner = findObjectOfType<LevelGenerator>();
    auto* driver = findObjectOfType<TestGenerator>();
    if (!spawner || !driver) return;
    for (std::size_t n = alive<EnemyBase>(); n < kEnemies; ++n) spawner->createZombie(1 + nextEnemy++ % 7);
    for (std::size_t n = alive<HeroBase>(); n < kHeroes; ++n) {
        driver->createHero(1 + nextHero++ % 5);
        GameData::getInstance().nPeople += 1;
    }
    GameData::getInstance().coin = 1000000;
}

bool setUpBattle() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
        Input::install();
        registerUiTypes();
        AudioSystem::install();
        registerGameTypes();
    }
    Log::setEcho(false);
    Engine::reset();
    Screen::setSize(1280, 720);
    GameManager::destroyInstanceForTests();
    GameData::destroyInstanceForTests();
    musicScript::instance = nullptr;
    auto dir = std::filesystem::temp_directory_path() / "basekeep-bench-battle";
    std::filesystem::create_directories(dir);
    SettingsStore::resetForTests(dir);
    GameData::getInstance().init();
    // The player's base holds (a decided level makes it ignore blows), so the battle goes on.
    GameData::getInstance().isLock = true;
    if (!SceneManager::loadSceneNow("Game")) return false;
    Engine::runFrames(2, kFrame);

    GameData::getInstance().coin = 1000000;
    topUp();
    Engine::runFrames(1, kFrame);  // the units' start-up
    Time::setTimeScale(3);
    for (int i = 0; i < 180; ++i) {  // three seconds of battle, until the fronts have met
        topUp();
        Engine::runFrame(kFrame);
    }
    return true;
}

void BM_BattleFrameAtItsBusiest(benchmark::State& state) {
    if (!setUpBattle()) {
        state.SkipWithError("the Game scene or its templates did not load");
        return;
    }
    GameData& gd = GameData::getInstance();
    int killed0 = gd.enemyKilled, heroesLost0 = gd.heroDied;
    double seconds = 0;
    for (auto _ : state) {
        topUp();
        auto t0 = std::chrono::steady_clock::now();
        Engine::runFrame(kFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["frame_share"] = perFrame / (1.0 / 60.0);
    state.counters["frame_ms"] = perFrame * 1000;
    state.counters["enemies"] = static_cast<double>(alive<EnemyBase>());
    state.counters["heroes"] = static_cast<double>(alive<HeroBase>());
    double frames = static_cast<double>(state.iterations());
    state.counters["kills_per_frame"] = (gd.enemyKilled - killed0) / frames;
    state.counters["heroes_lost_per_frame"] = (gd.heroDied - heroesLost0) / frames;
    Time::setTimeScale(1);
    Engine::reset();
}
BENCHMARK(BM_BattleFrameAtItsBusiest)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BattleFrameDrawnAtItsBusiest(benchmark::State& state) {
    GraphicsOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    std::unique_ptr<Graphics> g = Graphics::create(o);
    if (!g) {
        state.SkipWithError("no headless graphics device");
        return;
    }
    SortingLayers::setLayers({"Background", "Default", "Foreground"});  // as assets/build.json has them
    RenderSystem::install();
    UiSystem::uninstall();
    UiSystem::install();
    if (!setUpBattle()) {
        state.SkipWithError("the Game scene or its templates did not load");
        return;
    }
    using Clock = std::chrono::steady_clock;
    struct Path {
        gfx::MirrorPath mirror;
        gfx::TurnPath turn;
        const char* name;
        double seconds = 0;
    };
    Path paths[] = {{gfx::MirrorPath::Auto, gfx::TurnPath::Auto, "default"},
                    {gfx::MirrorPath::RendererFlip, gfx::TurnPath::RendererTurn, "sdlcopyex"},
                    {gfx::MirrorPath::Geometry, gfx::TurnPath::Geometry, "geometry"},
                    {gfx::MirrorPath::Ignored, gfx::TurnPath::Ignored, "plain"}};
    double seconds = 0;
    std::size_t drawn = 0;
    for (auto _ : state) {
        topUp();
        g->setMirrorPath(gfx::MirrorPath::Auto);
        g->setTurnPath(gfx::TurnPath::Auto);
        auto t0 = Clock::now();
        Engine::runFrame(kFrame);
        g->present();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        drawn = RenderSystem::drawnLastFrame();
        for (Path& p : paths) {
            g->setMirrorPath(p.mirror);
            g->setTurnPath(p.turn);
            auto t1 = Clock::now();
            RenderSystem::renderFrame(*g);  // the world, then the HUD (a render overlay)
            g->present();
            p.seconds += std::chrono::duration<double>(Clock::now() - t1).count();
        }
    }
    const double n = static_cast<double>(state.iterations());
    const double frame = seconds / n;
    state.counters["frame_share"] = frame / (1.0 / 60.0);
    state.counters["frame_ms"] = frame * 1000;
    for (const Path& p : paths) state.counters[std::string("draw_") + p.name + "_ms"] = p.seconds / n * 1000;
    const double plain = frame - paths[0].seconds / n + paths[3].seconds / n;
    state.counters["vs_plain"] = plain > 0 ? frame / plain : 0;
    state.counters["sprites_drawn"] = static_cast<double>(drawn);
    std::size_t mirrored = 0, turned = 0;
    for (SpriteRenderer* r : findObjectsOfType<SpriteRenderer>()) {
        if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
        if (r->flipX != (r->transform().lossyScale().x < 0)) ++mirrored;
        if (r->transform().rotation().eulerAngles().z != 0) ++turned;
    }
    state.counters["sprites_mirrored"] = static_cast<double>(mirrored);
    state.counters["sprites_turned"] = static_cast<double>(turned);
    Time::setTimeScale(1);
    Engine::reset();
    UiSystem::uninstall();
    RenderSystem::uninstall();
}
BENCHMARK(BM_BattleFrameDrawnAtItsBusiest)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
