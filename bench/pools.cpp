// Pooled effects against plain copies: PoolManager::Spawn plus ReturnPool for a pooled effect,
// side by side with instantiate plus destroy of the same template. Each iteration takes a batch of
// 16 effects both ways, one after the other, and runs one frame after each batch, so deferred
// destruction is paid inside the timing. Both halves switch their effects off before that frame
// (the pool by returning them, the copies before their destroy), so neither pays the effects' own
// frame work. The two halves are timed apart and interleaved, so a
// disturbance on this shared machine hits both alike; the counters give each half per effect and
// their ratio ("pool_share": a spawn and return must cost under a tenth of an instantiate and
// destroy, i.e. under 0.1), and what the pooled half allocates per effect ("pool_allocs": only the
// first batch's copies, so near 0).
// Two templates: the battle's own "blood1" as the units' pools prefab holds it (an effect with a
// particle burst, like every effect the game pools), taken from prefabs/units/unitpools.json
// through the pool manager that prefab builds; and a harder made-up splash with two children (an
// effect with a sprite and two sprite children), where activation has three objects to switch.
// A third benchmark times the engine's activation and deactivation of the made-up splash alone,
// the floor under its spawn and return; two more each template's spawn and return alone.
#include "bench/AllocationCount.h"  // first: see there

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameRegistry.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolManager.h"

using namespace eng;

namespace {

constexpr int kBatch = 16;
constexpr const char* kTag = "blood1";

void fresh() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
        registerGameTypes();
    }
    Log::setEcho(false);
    Engine::reset();
}

// The made-up splash: the effect with a sprite, and two sprite children. Its pool is built by a
// manager made here.
PoolManager* placeMadeUpSplash(EffectLifeTime*& tpl) {
    fresh();
    GameObject& root = GameObject::create(kTag);
    auto* effect = root.addComponent<EffectLifeTime>();
    effect->typeDestroy = EffectLifeTime::TypeDestroy::Manual;  // returned by the benchmark
    effect->lifeTime = 0.5f;
    root.addComponent<SpriteRenderer>()->sprite = "fx/blood";
    for (const char* name : {"drop1", "drop2"}) {
        GameObject& child = GameObject::create(name, &root.transform());
        child.transform().setLocalPosition({0.2f, 0.1f, 0});
        child.addComponent<SpriteRenderer>()->sprite = "fx/drop";
    }
    tpl = effect;
    auto* manager = GameObject::create("PoolManager").addComponent<PoolManager>();
    manager->pools.push_back({kTag, effect, kBatch});
    Engine::runFrame(0);  // start: the pools are built
    return manager;
}

// The battle's blood splash: the units' pools prefab placed in an empty scene builds its pools at
// start; the manager's "blood1" entry names the template, which waits inactive as the pools keep it.
PoolManager* placeUnitPools(EffectLifeTime*& tpl) {
    fresh();
    SceneManager::instantiatePrefab("prefabs/units/unitpools.json");
    Engine::runFrame(0);  // start: the pools are built
    tpl = nullptr;
    PoolManager* manager = findObjectOfType<PoolManager>();
    if (manager)
        for (const PoolManager::Pool& p : manager->pools)
            if (p.tag == kTag) tpl = p.effectTemplate.get();
    return tpl ? manager : nullptr;
}

using Clock = std::chrono::steady_clock;

// The next spawn point: a new spot each time, so the throttle lets every spawn through. Kept
// below a million: a float counting up by one stops changing past 2^24, and a long run (16 spawns
// an iteration) got there; the throttle then refused the spawn and the loop returned a null effect.
float nextSpot(float& x) {
    x = x >= 1e6f ? 1 : x + 1;
    return x;
}

void sideBySide(benchmark::State& state, PoolManager* (*place)(EffectLifeTime*&)) {
    EffectLifeTime* tpl = nullptr;
    PoolManager* manager = place(tpl);
    if (!manager) {
        state.SkipWithError("the effect's pool was not placed");
        return;
    }
    EffectLifeTime* pooled[kBatch];
    GameObject* copies[kBatch];
    float x = 0;
    Clock::duration poolTime{}, copyTime{};
    std::uint64_t poolAllocations = 0;
    for (auto _ : state) {
        const std::uint64_t allocationsBefore = g_allocations;
        const auto t0 = Clock::now();
        for (EffectLifeTime*& e : pooled) {
            e = manager->Spawn(kTag, {nextSpot(x), 0, 0}, Quat::identity());
        }
        for (EffectLifeTime* e : pooled) e->ReturnPool();
        Engine::runFrame(0);
        const auto t1 = Clock::now();
        poolAllocations += g_allocations - allocationsBefore;
        for (GameObject*& g : copies) {
            g = instantiate(tpl->gameObject(), {nextSpot(x), 0, 0}, Quat::identity());
            g->setActive(true);  // as a pool's get switches on a copy of an inactive template
        }
        for (GameObject* g : copies) {
            // Off first, as a returned effect is: neither half then runs the effect's frame step
            // (the blood's particle burst), which belongs to its life, not to getting or dropping it.
            g->setActive(false);
            destroy(g);
        }
        Engine::runFrame(0);
        const auto t2 = Clock::now();
        poolTime += t1 - t0;
        copyTime += t2 - t1;
    }
    const double effects = static_cast<double>(state.iterations()) * kBatch;
    const double poolNs = std::chrono::duration<double, std::nano>(poolTime).count() / effects;
    const double copyNs = std::chrono::duration<double, std::nano>(copyTime).count() / effects;
    state.counters["pool_ns"] = poolNs;
    state.counters["copy_ns"] = copyNs;
    state.counters["pool_share"] = copyNs > 0 ? poolNs / copyNs : 0;
    // Past the warm-up (the first batch makes the copies), a spawn and return allocates nothing.
    state.counters["pool_allocs"] = static_cast<double>(poolAllocations) / effects;
    state.SetItemsProcessed(state.iterations() * kBatch);
    Engine::reset();
}

void BM_BattleBloodSpawnVsInstantiate(benchmark::State& state) { sideBySide(state, placeUnitPools); }
BENCHMARK(BM_BattleBloodSpawnVsInstantiate)->Unit(benchmark::kMicrosecond);

void BM_MadeUpSplashSpawnVsInstantiate(benchmark::State& state) { sideBySide(state, placeMadeUpSplash); }
BENCHMARK(BM_MadeUpSplashSpawnVsInstantiate)->Unit(benchmark::kMicrosecond);

// The floor under the made-up splash's spawn and return: the engine activating and deactivating
// the same copies, with nothing of the pool around it.
void BM_ActivateAndDeactivateOnly(benchmark::State& state) {
    EffectLifeTime* tpl = nullptr;
    placeMadeUpSplash(tpl);
    GameObject* copies[kBatch];
    for (auto*& c : copies) {
        c = instantiate(tpl->gameObject());
        c->setActive(false);
    }
    for (auto _ : state) {
        for (GameObject* c : copies) c->setActive(true);
        for (GameObject* c : copies) c->setActive(false);
        Engine::runFrame(0);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    Engine::reset();
}
BENCHMARK(BM_ActivateAndDeactivateOnly)->Unit(benchmark::kMicrosecond);

// The pooled half alone, with nothing interleaved: what a batch of 16 spawns and returns and the
// frame after them (Engine::runFrame(0), as in the side-by-side loop) cost while the pool's copies
// stay in the cache (in the side-by-side loop the copies' half runs between, and the
// pool's effects come back colder). The profile targets of the two side-by-side benchmarks.
void spawnAlone(benchmark::State& state, PoolManager* (*place)(EffectLifeTime*&)) {
    EffectLifeTime* tpl = nullptr;
    PoolManager* manager = place(tpl);
    if (!manager) {
        state.SkipWithError("the effect's pool was not placed");
        return;
    }
    EffectLifeTime* pooled[kBatch];
    float x = 0;
    for (auto _ : state) {
        for (EffectLifeTime*& e : pooled) {
            e = manager->Spawn(kTag, {nextSpot(x), 0, 0}, Quat::identity());
        }
        for (EffectLifeTime* e : pooled) e->ReturnPool();
        Engine::runFrame(0);
    }
    state.counters["s_per_effect"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kBatch);
    Engine::reset();
}

void BM_BattleBloodSpawnAlone(benchmark::State& state) { spawnAlone(state, placeUnitPools); }
BENCHMARK(BM_BattleBloodSpawnAlone)->Unit(benchmark::kMicrosecond);

void BM_MadeUpSplashSpawnAlone(benchmark::State& state) { spawnAlone(state, placeMadeUpSplash); }
BENCHMARK(BM_MadeUpSplashSpawnAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
