// Per-frame costs of the engine services that game code calls often: event raises, pool get and
// release, 3D casts and navigation-mesh queries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/physics3d/PhysicsWorld3D.h"
#include "engine/services/EventHub.h"
#include "engine/services/ObjectPool.h"

namespace {

void EventHubRaise(benchmark::State& state) {
    eng::EventHub hub;
    int sum = 0;
    // All listeners share `sum` by reference, so one raise with value 1 adds one per listener.
    // Items processed therefore count listener calls: 1000 iterations at Arg(100) are 100,000
    // items, which makes the cost per listener comparable between the three sizes.
    for (int i = 0; i < state.range(0); ++i) hub.addListener("OnCoin", [&sum](int n) { sum += n; });
    for (auto _ : state) hub.raise("OnCoin", 1);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EventHubRaise)->Arg(1)->Arg(10)->Arg(100);

void ObjectPoolGetRelease(benchmark::State& state) {
    std::vector<int> storage(64);
    int next = 0;
    // The factory hands out addresses inside `storage`, so making an item allocates nothing. The
    // index wraps at 64, twice the largest Arg, so 64 creations in a row give different addresses.
    eng::ObjectPool<int*> pool([&] { return &storage[static_cast<std::size_t>(next++ % 64)]; }, {}, {}, {}, true, 10,
                               static_cast<int>(state.range(0)));
    std::vector<int*> out;
    for (auto _ : state) {
        // The whole batch is taken before any item goes back, so the pool has `range` items out at
        // once. Clearing `out` keeps its capacity, which leaves vector growth to the first round.
        for (int i = 0; i < state.range(0); ++i) out.push_back(pool.get());
        for (int* p : out) pool.release(p);
        out.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ObjectPoolGetRelease)->Arg(3)->Arg(32);

void Raycast3D(benchmark::State& state) {
    eng::PhysicsWorld3D world;
    const int n = static_cast<int>(state.range(0));
    // Boxes stand 2 apart in rows of 20 along x: box 45 is at x = 10, z = 4. The ray runs along z
    // = 0, so Arg(200) adds nine rows beside its path.
    for (int i = 0; i < n; ++i)
        world.add(eng::Shape3D::box({0.5f, 0.5f, 0.5f}), {static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2},
                  {}, static_cast<std::uintptr_t>(i));
    for (auto _ : state) benchmark::DoNotOptimize(world.raycast({-5, 0, 0}, {1, 0, 0}));
}
BENCHMARK(Raycast3D)->Arg(10)->Arg(200);

void NavMeshQueries(benchmark::State& state) {
    // The sampled point is the middle of the first hole, 2 from its edges, and the line at z = 5
    // meets that hole at x = 8. Neither query is answered by open floor alone.
    auto mesh = eng::NavMesh::fromJson(
        R"({"floors": [{"min": [0, 0], "max": [40, 20], "holes": [{"min": [8, 3], "max": [12, 7]}, {"min": [20, 10], "max": [30, 15]}]}]})");
    if (!mesh) {
        state.SkipWithError("navmesh build failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh->samplePosition({10, 0, 5}, 3));
        benchmark::DoNotOptimize(mesh->raycast({2, 0, 5}, {38, 0, 5}));
    }
}
BENCHMARK(NavMeshQueries);

}  // namespace

BENCHMARK_MAIN();
