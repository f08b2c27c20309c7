// Engine core: per-frame dispatch, messages, cloning, lookup and scene loading.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"

using namespace eng;

namespace {

// One float addition per update, so the time measured is mostly the cost of reaching 10,000
// components.
class Mover : public Component {
public:
    float speed = 1;
    float x = 0;
    void update() override { x += speed * 0.016f; }
};

class Target : public Component {
public:
    int32_t hp = 1000000;
    // In build20 each part's buddy points at the root, so a copy has references within its own
    // hierarchy to deal with, besides plain values.
    Ref<GameObject> buddy;
    void hurt(int32_t d) { hp -= d; }
    static void describe(TypeBuilder<Target>& t) {
        // These strings are the keys that the scene benchmark's JSON uses, and "hurt" is the
        // message name the send benchmark looks up; renaming one here means renaming it there.
        t.field("hp", &Target::hp).field("buddy", &Target::buddy);
        t.handler("hurt", &Target::hurt);
    }
};

// Overrides no update, so it adds to the object's component count without adding per-frame work.
// Its number and string fields give cloning and loading something to copy.
class Idle : public Component {
public:
    int32_t a = 0;
    float b = 0;
    std::string c;
    static void describe(TypeBuilder<Idle>& t) { t.field("a", &Idle::a).field("b", &Idle::b).field("c", &Idle::c); }
};

// Each benchmark calls this before it builds its objects and again after its loop, so that objects
// left by one don't weigh on the next.
void fresh() {
    Engine::reset();
    Log::setEcho(false);
}

void BM_UpdateDispatch10k(benchmark::State& state) {
    fresh();
    GameObject& g = GameObject::create("movers");
    for (int i = 0; i < 10000; ++i) g.addComponent<Mover>();
    for (int i = 0; i < 1000; ++i) g.addComponent<Idle>();  // idle ones cost nothing per frame
    Engine::runFrame(0);  // starts
    // A zero time step is enough, because Mover adds its own constant and does the same work
    // whatever the delta.
    for (auto _ : state) Engine::runFrame(0);
    state.counters["components"] = 10000;
    fresh();
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

void BM_SendMessageFiveComponents(benchmark::State& state) {
    fresh();
    GameObject& g = GameObject::create("unit");
    for (int i = 0; i < 5; ++i) g.addComponent<Target>();
    // One send reaches five handlers. The argument is spelled int32_t to match the parameter of
    // hurt.
    for (auto _ : state) benchmark::DoNotOptimize(sendMessage(g, "hurt", int32_t(1)));
    fresh();
}
BENCHMARK(BM_SendMessageFiveComponents);

void BM_SendMessageNoReceiverDropped(benchmark::State& state) {
    fresh();
    GameObject& g = GameObject::create("unit");
    for (int i = 0; i < 5; ++i) g.addComponent<Target>();
    // Target registers only "hurt", so all five components are searched in vain; the option states
    // that a missing receiver is acceptable.
    for (auto _ : state)
        benchmark::DoNotOptimize(sendMessage(g, "startMove", SendMessageOptions::DontRequireReceiver));
    fresh();
}
BENCHMARK(BM_SendMessageNoReceiverDropped);

GameObject& build20(GameObject*& root) {
    root = &GameObject::create("prefab");
    GameObject* parent = root;
    for (int i = 1; i < 20; ++i) {
        GameObject& c = GameObject::create("part" + std::to_string(i), &parent->transform());
        auto* t = c.addComponent<Target>();
        t->buddy = *root;
        c.addComponent<Idle>();
        // Every fourth part becomes the next parent: parts 1-4 hang under the root, 5-8 under
        // part4, 9-12 under part8, 13-16 under part12 and 17-19 under part16. That gives depth as
        // well as breadth.
        if (i % 4 == 0) parent = &c;
    }
    root->addComponent<Target>();
    return *root;
}

void BM_Instantiate20ObjectPrefab(benchmark::State& state) {
    fresh();
    GameObject* root = nullptr;
    build20(root);
    root->setActive(false);  // a template, as the game keeps them
    // The copies are kept until fresh(), so the scene grows by 20 objects per iteration and no
    // destruction is timed.
    for (auto _ : state) {
        GameObject* copy = instantiate(*root);
        benchmark::DoNotOptimize(copy);
    }
    state.counters["objects"] = 20;
    fresh();
}
BENCHMARK(BM_Instantiate20ObjectPrefab)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy20ObjectPrefab(benchmark::State& state) {
    fresh();
    GameObject* root = nullptr;
    build20(root);
    for (auto _ : state) {
        GameObject* copy = instantiate(*root);  // active: awake/onEnable run
        destroy(copy);
        Engine::runFrame(0);  // the destroy takes effect at the end of the frame
    }
    state.counters["objects"] = 20;
    fresh();
}
BENCHMARK(BM_InstantiateAndDestroy20ObjectPrefab)->Unit(benchmark::kMicrosecond);

void BM_FindByNameAmong5000(benchmark::State& state) {
    fresh();
    for (int i = 0; i < 50; ++i) {
        GameObject& group = GameObject::create("group" + std::to_string(i));
        // 50 groups with 99 children each make 5000 objects. Numbers run from i * 100 to i * 100 +
        // 98, so the last group ends at obj4998, the name searched for below.
        for (int j = 0; j < 99; ++j) GameObject::create("obj" + std::to_string(i * 100 + j), &group.transform());
    }
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::find("obj4998"));  // the last one
    state.counters["objects"] = 5000;
    fresh();
}
BENCHMARK(BM_FindByNameAmong5000)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad2000Objects(benchmark::State& state) {
    fresh();
    // The names registered here must equal the "type" strings in the JSON below.
    registerComponent<Target>("Target");
    registerComponent<Idle>("Idle");
    std::string json = "{\"objects\": [";
    for (int i = 0; i < 2000; ++i) {
        if (i) json += ",";
        // Object 7, for example, gets position [7, 1, 0] and hp 7. Every buddy refers to "/o0", so
        // each load also has 2000 references to resolve.
        json += "{\"name\": \"o" + std::to_string(i) + "\", \"transform\": {\"position\": [" + std::to_string(i) +
                ", 1, 0]}, \"components\": [{\"type\": \"Target\", \"hp\": " + std::to_string(i) +
                ", \"buddy\": {\"ref\": \"/o0\"}}, {\"type\": \"Idle\", \"c\": \"text\"}]}";
    }
    json += "]}";
    for (auto _ : state) {
        auto r = SceneManager::loadSceneFromJson(json, "Bench");
        if (!r) state.SkipWithError(r.error.c_str());
        // Inside the timing, so the new objects' first frame counts as part of the load.
        Engine::runFrame(0);
    }
    state.counters["objects"] = 2000;
    fresh();
}
BENCHMARK(BM_SceneLoad2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
