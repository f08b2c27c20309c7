// The 2D physics load of a busy battle: N units (half dynamic, half kinematic walkers moved by
// their transform every step, as the game's units are), one or two colliders each, a few trigger
// zones and the ground. Measured: one physics step, N area queries (each unit's detection box,
// into a reused vector), and both together as a frame's fixed step does them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics2d/Physics2D.h"

namespace {

using namespace eng;

struct Battle {
    std::vector<GameObject*> walkers;
    std::vector<GameObject*> units;

    explicit Battle(int n) {
        Engine::reset();
        registerPhysics2DTypes();
        GameObject& ground = GameObject::create("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider2D>()->size = {200, 1};
        for (int z = 0; z < 4; ++z) {  // trigger zones across the lane
            GameObject& zone = GameObject::create("zone");
            zone.transform().setPosition({-30.0f + 20.0f * z, 1, 0});
            auto* c = zone.addComponent<BoxCollider2D>();
            c->size = {2, 2};
            c->isTrigger = true;
        }
        for (int i = 0; i < n; ++i) {
            GameObject& u = GameObject::create("unit");
            float x = -40.0f + 80.0f * static_cast<float>(i) / static_cast<float>(n);
            bool dynamic = i % 2 == 0;
            u.transform().setPosition({x, dynamic ? 0.6f + 0.01f * static_cast<float>(i % 7) : 1.0f + 0.1f * static_cast<float>(i % 5), 0});
            u.setLayer(dynamic ? 8 : 9);
            auto* rb = u.addComponent<Rigidbody2D>();
            rb->setBodyType(dynamic ? RigidbodyType2D::Dynamic : RigidbodyType2D::Kinematic);
            rb->setFreezeRotation(true);
            u.addComponent<BoxCollider2D>()->size = {0.4f, 1.0f};
            if (i % 3 == 0) {
                auto* head = u.addComponent<CircleCollider2D>();
                head->radius = 0.2f;
                head->offset = {0, 0.6f};
                head->isTrigger = i % 6 == 0;
            }
            units.push_back(&u);
            if (!dynamic) walkers.push_back(&u);
        }
        Physics2D::ignoreLayerCollision(9, 9);  // units walk through each other
        Physics2D::ignoreLayerCollision(8, 9);
        Engine::runFrames(50, 0.02f);  // settle the dynamic ones on the ground
    }
    ~Battle() { Engine::reset(); }

    void walk() {
        for (GameObject* w : walkers) {
            Vec3 p = w->transform().position();
            p.x = p.x < -40 ? 40 : p.x - 0.01f;
            w->transform().setPosition(p);
        }
    }

    std::size_t scan(std::vector<Collider2D*>& found) {
        std::size_t total = 0;
        for (GameObject* u : units) {
            Vec3 p = u->transform().position();
            total += static_cast<std::size_t>(Physics2D::overlapAreaAll({p.x - 1.5f, p.y + 0.1f}, {p.x, p.y - 0.1f}, found));
        }
        return total;
    }
};

void StepAndAreaQueries(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    std::vector<Collider2D*> found;
    found.reserve(64);
    std::size_t hits = 0;
    for (auto _ : state) {
        battle.walk();
        Engine::runFrame(0.02f);  // one fixed step: sync, Box2D step, write-back, triggers, callbacks
        hits += battle.scan(found);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate);
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * state.range(0));
}
BENCHMARK(StepAndAreaQueries)->Arg(300)->Unit(benchmark::kMicrosecond);

void StepOnly(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        battle.walk();
        Engine::runFrame(0.02f);
    }
}
BENCHMARK(StepOnly)->Arg(300)->Unit(benchmark::kMicrosecond);

void AreaQueriesOnly(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    std::vector<Collider2D*> found;
    found.reserve(64);
    std::size_t hits = 0;
    for (auto _ : state) hits += battle.scan(found);
    benchmark::DoNotOptimize(hits);
    state.counters["per query ns"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AreaQueriesOnly)->Arg(300)->Unit(benchmark::kMicrosecond);

// A moved transform costs one re-sync at the next query: the price of following code moves at once.
void AreaQueriesAfterEachMove(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    std::vector<Collider2D*> found;
    found.reserve(64);
    std::size_t hits = 0;
    for (auto _ : state) {
        for (GameObject* u : battle.walkers) {
            Vec3 p = u->transform().position();
            p.x = p.x < -40 ? 40 : p.x - 0.01f;
            u->transform().setPosition(p);
            hits += static_cast<std::size_t>(Physics2D::overlapAreaAll({p.x - 1.5f, p.y + 0.1f}, {p.x, p.y - 0.1f}, found));
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(AreaQueriesAfterEachMove)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
