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
// "default" = the device's choice on the software renderer (scaled, mirrored and turned copies
// cached on the device); "before" = what the engine did before: SDL scales every copy and
// SDL_RenderCopyEx turns and mirrors; "sdlcopyex" = SDL_RenderCopyEx for turns and mirrors, with
// the scaled copies cached; "geometry" = SDL_RenderGeometry triangles with swapped texture
// coordinates for both; "plain" = every sprite drawn as a plain copy, neither mirrored nor
// turned), so the ways are compared side by side on identical frames. The walking
// units' sprites turn by a few degrees as they step (their animation), so most of the field is
// turned rather than mirrored. "vs_plain" = the drawn frame / the same frame with every sprite a
// plain copy (frame - draw_default + draw_plain); "sprites_mirrored" and "sprites_turned" count
// the active sprites of each kind at the end.
#include <benchmark/benchmark.h>

#include "bench/BusiestBattle.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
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

constexpr std::size_t kEnemies = bench::kBusiestEnemies;
constexpr std::size_t kHeroes = bench::kBusiestHeroes;
constexpr float kFrame = bench::kBattleFrame;

template <class T>
std::size_t alive() {
    return bench::aliveUnits<T>();
}

using bench::topUp;

// The engine's 2D physics step (its AfterFixedUpdate hook) timed by two hooks around it: the first
// is added before the game registers the physics step, the second after.
struct StepClock {
    std::chrono::steady_clock::time_point started;
    double seconds = 0;
    long steps = 0;
    bool on = false;
    std::function<void()> afterStep;  // runs right after each step, untimed
};
StepClock& stepClock() {
    static StepClock c;
    return c;
}

bool setUpBattle(std::size_t enemies = kEnemies, std::size_t heroes = kHeroes, std::uint64_t seed = bench::kBusiestSeed) {
    bench::installBattleSystems(
        [] { Engine::addHook(FrameStage::AfterFixedUpdate, [] { stepClock().started = std::chrono::steady_clock::now(); }); },
        [] {
            Engine::addHook(FrameStage::AfterFixedUpdate, [] {
                StepClock& c = stepClock();
                if (!c.on) return;
                c.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - c.started).count();
                ++c.steps;
                if (c.afterStep) c.afterStep();
            });
        });
    return bench::setUpBusiestBattle(enemies, heroes, seed);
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
    std::unique_ptr<Graphics> g = bench::startDrawing();
    if (!g) {
        state.SkipWithError("no headless graphics device");
        return;
    }
    if (!setUpBattle()) {
        state.SkipWithError("the Game scene or its templates did not load");
        return;
    }
    using Clock = std::chrono::steady_clock;
    struct Path {
        gfx::MirrorPath mirror;
        gfx::TurnPath turn;
        bool scaledCache;
        const char* name;
        double seconds = 0;
    };
    Path paths[] = {{gfx::MirrorPath::Auto, gfx::TurnPath::Auto, true, "default"},
                    {gfx::MirrorPath::RendererFlip, gfx::TurnPath::RendererTurn, false, "before"},
                    {gfx::MirrorPath::RendererFlip, gfx::TurnPath::RendererTurn, true, "sdlcopyex"},
                    {gfx::MirrorPath::Geometry, gfx::TurnPath::Geometry, true, "geometry"},
                    {gfx::MirrorPath::Ignored, gfx::TurnPath::Ignored, true, "plain"}};
    double seconds = 0;
    std::size_t drawn = 0;
    for (auto _ : state) {
        topUp();
        g->setMirrorPath(gfx::MirrorPath::Auto);
        g->setTurnPath(gfx::TurnPath::Auto);
        g->setScaledCopyCache(true);
        auto t0 = Clock::now();
        Engine::runFrame(kFrame);
        g->present();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        drawn = RenderSystem::drawnLastFrame();
        for (Path& p : paths) {
            g->setMirrorPath(p.mirror);
            g->setTurnPath(p.turn);
            g->setScaledCopyCache(p.scaledCache);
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
    const double plain = frame - paths[0].seconds / n + paths[4].seconds / n;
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
    bench::stopDrawing();
}
BENCHMARK(BM_BattleFrameDrawnAtItsBusiest)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// How a frame's cost grows with the units on the field: the same battle as above (undrawn, time
// scale 3, the fallen replaced untimed between frames) with 50, 150, 300 and 600 units, half of
// them enemies and half heroes, set up and run one after the other in this one run so the sizes
// are compared under the same machine load. One battle alone says little about growth: which
// kinds meet at the front, and how many bombs and stones fly into the crowd, differ from seed to
// seed, and so does its 600-against-300 ratio (1.9 to 3.7 over ten seeds on the same build). So
// every size is played from each of kScalingSeeds (BASEKEEP_SCALING_SEEDS="7,1" picks others).
// Each size and seed: three seconds of battle until the fronts meet (untimed), then kFramesPerSize
// frames timed one by one (Engine::runFrame only). Counters: "ms_<units>" the mean frame over the
// seeds, "x600_vs_300" = ms_600 / ms_300 (goal: at most 2.2, that is a cost that grows in
// proportion to the units rather than with their square), "x600_vs_300_worst" / "_best" the
// largest and smallest ratio of one seed's battle, "x300_vs_150"; for the 600 units, the share of
// target picks that fell back to a full area query (several candidates at the same distance) and
// how often per frame the physics world sorted its pick lists.
// "step_ms_<units>": the part of the frame spent in the engine's physics step (two or three a
// frame; Box2D's step, the sync and write-back, the trigger pairs and callbacks), and
// "x600_vs_300_no_step": the frame without it, 600 against 300 (the scans, the units' own work).
// One timed frame of the scaling run, a function of its own per size so that a profile of the run
// (callgrind --toggle-collect='*scalingFrame*') tells the sizes apart.
template <int Units>
[[gnu::noinline]] void scalingFrame() {
    Engine::runFrame(kFrame);
    benchmark::ClobberMemory();  // keeps the call a call (not a jump) so a sampling profile sees it too
}
using FrameFn = void (*)();
constexpr FrameFn kScalingFrames[] = {scalingFrame<50>, scalingFrame<150>, scalingFrame<300>, scalingFrame<600>};
constexpr std::uint64_t kScalingSeeds[] = {7, 1, 2, 3, 4, 5};

std::vector<std::uint64_t> scalingSeeds() {
    std::vector<std::uint64_t> seeds;
    if (const char* list = std::getenv("BASEKEEP_SCALING_SEEDS")) {
        std::string s = list;
        for (std::size_t at = 0; at < s.size();) {
            std::size_t comma = s.find(',', at);
            if (comma == std::string::npos) comma = s.size();
            const std::string one = s.substr(at, comma - at);
            if (!one.empty()) seeds.push_back(std::strtoull(one.c_str(), nullptr, 10));
            at = comma + 1;
        }
    }
    if (seeds.empty()) seeds.assign(std::begin(kScalingSeeds), std::end(kScalingSeeds));
    return seeds;
}

void BM_BattleFrameScaling(benchmark::State& state) {
    constexpr int kFramesPerSize = 240;
    const std::size_t sizes[] = {50, 150, 300, 600};
    const std::vector<std::uint64_t> seeds = scalingSeeds();
    double ms[4] = {}, stepMs[4] = {};
    // The battle's own work per timed frame: trigger enters, shape tests of trigger pairs, target
    // picks, units fallen (enemies killed and heroes lost).
    double enters[4] = {}, tests[4] = {}, picks[4] = {}, fallen[4] = {};
    double worst = 0, best = 0;
    std::uint64_t picks600 = 0, fullQueries600 = 0, rebuilds600 = 0;
    // BASEKEEP_SCALING_ONLY=<units> runs that size alone (for a profile of one size).
    const char* only = std::getenv("BASEKEEP_SCALING_ONLY");
    for (auto _ : state) {
        for (std::uint64_t seed : seeds) {
            double seedMs[4] = {};
            for (int k = 0; k < 4; ++k) {
                if (only && std::to_string(sizes[k]) != only) continue;
                const std::size_t enemies = sizes[k] / 2, heroes = sizes[k] - sizes[k] / 2;
                if (!setUpBattle(enemies, heroes, seed)) {
                    state.SkipWithError("the Game scene or its templates did not load");
                    return;
                }
                double seconds = 0;
                StepClock& clock = stepClock();
                clock.seconds = 0;
                clock.steps = 0;
                clock.on = true;
                GameData& gd = GameData::getInstance();
                const Physics2D::StepStats steps0 = Physics2D::stepStats();
                const Physics2D::PickStats picks0 = Physics2D::pickStats();
                const int fallen0 = gd.enemyKilled + gd.heroDied;
                for (int f = 0; f < kFramesPerSize; ++f) {
                    topUp(enemies, heroes);
                    auto t0 = std::chrono::steady_clock::now();
                    kScalingFrames[k]();
                    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                }
                clock.on = false;
                const Physics2D::StepStats steps1 = Physics2D::stepStats();
                const Physics2D::PickStats picks1 = Physics2D::pickStats();
                enters[k] += static_cast<double>(steps1.triggerEnters - steps0.triggerEnters) / kFramesPerSize;
                tests[k] += static_cast<double>(steps1.shapeTests - steps0.shapeTests) / kFramesPerSize;
                picks[k] += static_cast<double>(picks1.picks - picks0.picks) / kFramesPerSize;
                fallen[k] += static_cast<double>(gd.enemyKilled + gd.heroDied - fallen0) / kFramesPerSize;
                seedMs[k] = seconds / kFramesPerSize * 1000;
                ms[k] += seedMs[k];
                stepMs[k] += clock.seconds / kFramesPerSize * 1000;
                if (sizes[k] == 600) {
                    picks600 += picks1.picks - picks0.picks;
                    fullQueries600 += picks1.fullQueries - picks0.fullQueries;
                    rebuilds600 += picks1.rebuilds - picks0.rebuilds;
                }
                Time::setTimeScale(1);
                Engine::reset();
            }
            if (seedMs[2] > 0 && seedMs[3] > 0) {
                const double r = seedMs[3] / seedMs[2];
                worst = std::max(worst, r);
                best = best == 0 ? r : std::min(best, r);
            }
        }
    }
    const double n = static_cast<double>(state.iterations() * seeds.size());
    for (int k = 0; k < 4; ++k) state.counters["ms_" + std::to_string(sizes[k])] = ms[k] / n;
    state.counters["x600_vs_300"] = ms[2] > 0 ? ms[3] / ms[2] : 0;
    state.counters["x600_vs_300_worst"] = worst;
    state.counters["x600_vs_300_best"] = best;
    state.counters["seeds"] = static_cast<double>(seeds.size());
    state.counters["picks_by_full_query"] = picks600 ? static_cast<double>(fullQueries600) / static_cast<double>(picks600) : 0;
    state.counters["pick_lists_per_frame"] = static_cast<double>(rebuilds600) / (n * kFramesPerSize);
    for (int k = 0; k < 4; ++k) state.counters["step_ms_" + std::to_string(sizes[k])] = stepMs[k] / n;
    const double rest300 = ms[2] - stepMs[2], rest600 = ms[3] - stepMs[3];
    state.counters["x600_vs_300_no_step"] = rest300 > 0 ? rest600 / rest300 : 0;
    state.counters["x300_vs_150"] = ms[1] > 0 ? ms[2] / ms[1] : 0;
    // Per frame at 300 and 600 units, and 600 against 300 (2 = in proportion to the units).
    for (int k = 2; k < 4; ++k) {
        const std::string u = std::to_string(sizes[k]);
        state.counters["trigger_enters_" + u] = enters[k] / n;
        state.counters["shape_tests_" + u] = tests[k] / n;
        state.counters["picks_" + u] = picks[k] / n;
        state.counters["fallen_" + u] = fallen[k] / n;
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    state.counters["x600_vs_300_trigger_enters"] = ratio(enters[3], enters[2]);
    state.counters["x600_vs_300_shape_tests"] = ratio(tests[3], tests[2]);
    state.counters["x600_vs_300_picks"] = ratio(picks[3], picks[2]);
    state.counters["x600_vs_300_fallen"] = ratio(fallen[3], fallen[2]);
}
BENCHMARK(BM_BattleFrameScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

// The engine's physics step against raw Box2D 2.4 replaying the same world. The busiest battle runs
// for the recorded frames with the engine's step timed (sync of moved transforms and changed
// colliders, Box2D's step, write-back, trigger tracking, contact and trigger callbacks; not the
// units' scans, which run outside the step). After each step every collider in the world is
// recorded: body kind, trigger, layer and its world box (units' colliders are axis-aligned boxes;
// circles by their bounds). Then raw Box2D replays the recording: before each step the bodies that
// came or went are made or removed, the hand-moved (static and kinematic) ones are put where the
// engine had them, and b2World::Step runs with the same iterations and time step, with the engine's
// layer matrix as a contact filter. Timed: that whole replay step. Counters: engine_us and raw_us
// per step, "vs_raw" = their ratio, and the bodies in the world.
struct RecordedCollider {
    int id;
    int kind;  // 0 static, 1 kinematic, 2 dynamic
    bool trigger;
    int layer;
    Rect box;
};

class LayerFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!b2ContactFilter::ShouldCollide(a, b)) return false;
        return !Physics2D::getIgnoreLayerCollision(static_cast<int>(a->GetUserData().pointer), static_cast<int>(b->GetUserData().pointer));
    }
};

void BM_PhysicsStepVsRawBox2D(benchmark::State& state) {
    if (!setUpBattle()) {
        state.SkipWithError("the Game scene or its templates did not load");
        return;
    }
    constexpr int kRecorded = 120;  // frames
    std::vector<std::vector<RecordedCollider>> steps;
    std::unordered_map<const Collider2D*, std::pair<Ref<Collider2D>, int>> ids;
    int nextId = 0;
    StepClock& clock = stepClock();
    clock.afterStep = [&] {
        std::vector<RecordedCollider> now;
        for (Collider2D* c : findObjectsOfType<Collider2D>()) {
            if (!c->enabled() || !c->inWorld()) continue;
            auto it = ids.find(c);
            if (it == ids.end() || it->second.first.get() != c) it = ids.insert_or_assign(c, std::pair{Ref<Collider2D>(c), nextId++}).first;
            Rigidbody2D* rb = c->attachedRigidbody();
            int kind = !rb ? 0 : rb->bodyType() == RigidbodyType2D::Dynamic ? 2 : rb->bodyType() == RigidbodyType2D::Kinematic ? 1 : 0;
            now.push_back({it->second.second, kind, c->isTrigger, c->gameObject().layer(), c->bounds()});
        }
        steps.push_back(std::move(now));
    };
    clock.seconds = 0;
    clock.steps = 0;
    clock.on = true;
    for (int f = 0; f < kRecorded; ++f) {
        topUp();
        Engine::runFrame(kFrame);
    }
    clock.on = false;
    clock.afterStep = nullptr;
    const double engineStep = clock.seconds / static_cast<double>(clock.steps);

    const float dt = Time::fixedDeltaTime();
    double rawSeconds = 0;
    long rawSteps = 0;
    std::size_t bodies = 0;
    for (auto _ : state) {
        b2World world(b2Vec2(0, -9.81f));
        LayerFilter filter;
        world.SetContactFilter(&filter);
        std::unordered_map<int, b2Body*> live;
        std::unordered_map<int, int> seen;
        auto t0 = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const auto& now = steps[k];
            for (const RecordedCollider& r : now) seen[r.id] = static_cast<int>(k);
            for (auto it = live.begin(); it != live.end();) {  // gone since the last step
                if (seen[it->first] != static_cast<int>(k)) {
                    world.DestroyBody(it->second);
                    it = live.erase(it);
                } else {
                    ++it;
                }
            }
            for (const RecordedCollider& r : now) {
                const b2Vec2 centre(r.box.x + r.box.width * 0.5f, r.box.y + r.box.height * 0.5f);
                auto it = live.find(r.id);
                if (it == live.end()) {
                    b2BodyDef bd;
                    bd.type = r.kind == 2 ? b2_dynamicBody : r.kind == 1 ? b2_kinematicBody : b2_staticBody;
                    bd.position = centre;
                    bd.fixedRotation = true;
                    b2Body* b = world.CreateBody(&bd);
                    b2PolygonShape box;
                    box.SetAsBox(std::max(r.box.width * 0.5f, 0.005f), std::max(r.box.height * 0.5f, 0.005f));
                    b2FixtureDef fd;
                    fd.shape = &box;
                    fd.density = r.trigger ? 0.0f : 1.0f;
                    fd.isSensor = r.trigger;
                    fd.userData.pointer = static_cast<std::uintptr_t>(r.layer);
                    b->CreateFixture(&fd);
                    live.emplace(r.id, b);
                } else if (r.kind != 2) {
                    b2Body* b = it->second;
                    if (b->GetPosition().x != centre.x || b->GetPosition().y != centre.y) b->SetTransform(centre, 0);
                }
            }
            world.Step(dt, 8, 3);
            ++rawSteps;
        }
        rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bodies = live.size();
    }
    const double raw = rawSeconds / static_cast<double>(rawSteps);
    state.counters["engine_us"] = engineStep * 1e6;
    state.counters["raw_us"] = raw * 1e6;
    state.counters["vs_raw"] = raw > 0 ? engineStep / raw : 0;
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["bodies"] = static_cast<double>(bodies);
    Time::setTimeScale(1);
    Engine::reset();
}
BENCHMARK(BM_PhysicsStepVsRawBox2D)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
