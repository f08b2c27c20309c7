// Pooled effects against plain copies: PoolManager::Spawn plus ReturnPool for a pooled effect,
// side by side with instantiate plus destroy of the same template, in one run. Both take 16
// effects per iteration and then run one frame, so deferred destruction is paid inside the timing.
// At the end the run prints how the two compare (a spawn and return must cost under a tenth of an
// instantiate and destroy), and how much of a spawn and return is the engine's activation and
// deactivation of the copy, measured on its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/render/SpriteRenderer.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolManager.h"
#include "game/shared/SharedRegistry.h"

using namespace eng;

namespace {

constexpr int kBatch = 16;

// A blood splash as the battle pools it: the effect with a sprite, and two sprite children.
EffectLifeTime& makeTemplate() {
    GameObject& root = GameObject::create("blood1");
    auto* effect = root.addComponent<EffectLifeTime>();
    effect->typeDestroy = EffectLifeTime::TypeDestroy::Manual;  // returned by the benchmark
    effect->lifeTime = 0.5f;
    root.addComponent<SpriteRenderer>()->sprite = "fx/blood";
    for (const char* name : {"drop1", "drop2"}) {
        GameObject& child = GameObject::create(name, &root.transform());
        child.transform().setLocalPosition({0.2f, 0.1f, 0});
        child.addComponent<SpriteRenderer>()->sprite = "fx/drop";
    }
    return *effect;
}

void fresh() {
    Log::setEcho(false);
    Engine::reset();
    registerSharedTypes();
}

void BM_PoolSpawnAndReturn(benchmark::State& state) {
    fresh();
    EffectLifeTime& tpl = makeTemplate();
    auto* manager = GameObject::create("PoolManager").addComponent<PoolManager>();
    manager->pools.push_back({"blood1", &tpl, kBatch});
    Engine::runFrame(0);  // start: the pools are built
    EffectLifeTime* out[kBatch];
    float x = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            x += 1;  // a new spot each time, so the throttle lets every spawn through
            out[i] = manager->Spawn("blood1", {x, 0, 0}, Quat::identity());
        }
        for (EffectLifeTime* e : out) e->ReturnPool();
        Engine::runFrame(0);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    fresh();
}
BENCHMARK(BM_PoolSpawnAndReturn)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    fresh();
    EffectLifeTime& tpl = makeTemplate();
    GameObject* out[kBatch];
    float x = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            x += 1;
            out[i] = instantiate(tpl.gameObject(), {x, 0, 0}, Quat::identity());
        }
        for (GameObject* g : out) destroy(g);
        Engine::runFrame(0);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    fresh();
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

// The floor under a spawn and return: the engine activating and deactivating the same copies,
// with nothing of the pool around it.
void BM_ActivateAndDeactivateOnly(benchmark::State& state) {
    fresh();
    EffectLifeTime& tpl = makeTemplate();
    GameObject* copies[kBatch];
    for (auto*& c : copies) {
        c = instantiate(tpl.gameObject());
        c->setActive(false);
    }
    for (auto _ : state) {
        for (GameObject* c : copies) c->setActive(true);
        for (GameObject* c : copies) c->setActive(false);
        Engine::runFrame(0);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    fresh();
}
BENCHMARK(BM_ActivateAndDeactivateOnly)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of each benchmark to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto pool = reporter.perIteration.find("BM_PoolSpawnAndReturn");
    auto copy = reporter.perIteration.find("BM_InstantiateAndDestroy");
    if (pool != reporter.perIteration.end() && copy != reporter.perIteration.end() && copy->second > 0) {
        const double ratio = pool->second / copy->second;
        std::printf("spawn+return / instantiate+destroy = %.3f (%s the 0.1 budget)\n", ratio,
                    ratio < 0.1 ? "within" : "OVER");
        auto floor = reporter.perIteration.find("BM_ActivateAndDeactivateOnly");
        if (floor != reporter.perIteration.end() && pool->second > 0)
            std::printf("engine activation and deactivation alone: %.0f%% of a spawn+return\n",
                        100.0 * floor->second / pool->second);
    }
    benchmark::Shutdown();
    return 0;
}
