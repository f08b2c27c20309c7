#pragma once
// Small battle lanes for the unit tests: a fresh engine, game state and settings store per test,
// units built in code (a collider at the unit's feet, the model child with its animator and the
// hit-moment relay), probes that record the messages they get, and step helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationData.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/SettingsStore.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/enemy/EnemyBase.h"
#include "game/battle/enemy/attackDetecetor.h"
#include "game/battle/hero/HeroBase.h"
#include "tests/support/TestSupport.h"

namespace unittest {

using namespace eng;

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

// Records what a target, a panel or a health bar is sent.
class Probe : public Component {
public:
    std::vector<std::int32_t> hurts;
    std::vector<std::string> named;  // "hurt" with a text
    int refreshes = 0;
    int startMoves = 0;

    static void describe(TypeBuilder<Probe>& t) {
        t.handler("hurt", static_cast<void (Probe::*)(std::int32_t)>(&Probe::hurt))
            .handler("hurt", static_cast<void (Probe::*)(std::string_view)>(&Probe::hurtBy))
            .handler("refreshView", &Probe::refreshView)
            .handler("startMove", &Probe::startMove);
    }
    void hurt(std::int32_t d) { hurts.push_back(d); }
    void hurtBy(std::string_view who) { named.emplace_back(who); }
    void refreshView() { ++refreshes; }
    void startMove() { ++startMoves; }
    int total() const {
        int s = 0;
        for (int h : hurts) s += h;
        return s;
    }
};

// A controller with the unit triggers and an attack clip whose hit moment lies 0.25 s into each
// 0.5 s loop.
inline std::shared_ptr<const AnimatorController> unitController() {
    static std::shared_ptr<const AnimatorController> c;
    if (!c) {
        std::string error;
        c = AnimationLibrary::controllerFromJson(R"({
            "parameters": {"attack": "trigger", "run": "trigger", "walk": "trigger"},
            "default": "run",
            "clips": {
                "run": {"length": 0.5, "loop": true},
                "attack": {"length": 0.5, "loop": true, "events": [{"time": 0.25, "method": "attackTrigger"}]}
            },
            "states": [
                {"name": "run", "clip": "run", "transitions": [{"to": "attack", "trigger": "attack"}]},
                {"name": "attack", "clip": "attack",
                 "transitions": [{"to": "run", "trigger": "run"}, {"to": "run", "trigger": "walk"}]}
            ]
        })", "tests/unit", &error);
        EXPECT_TRUE(c) << error;
    }
    return c;
}

class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Input::reset();
        Log::clear();
        GameManager::destroyInstanceForTests();
        GameData::destroyInstanceForTests();
        SettingsStore::resetForTests(basekeep_test::makeTempDir("units"));
        registerGameTypes();
        registerComponent<Probe>("Probe");
        Physics2D::setGravity(Vec2{0, 0});
        Random::seed(1234);
        // The audio front's one-time set-up, in a scene without "music" or a language table: the
        // units' sounds are silent and its warning is not theirs.
        GameManager::getInstance();
        Log::clear();
    }
    void TearDown() override {
        Engine::reset();
        Input::reset();
        GameManager::destroyInstanceForTests();
        GameData::destroyInstanceForTests();
    }

public:
    static GameData& gd() { return GameData::getInstance(); }
    static void steps(int n) { Engine::runFrames(n, kStep); }
    static void seconds(float s) { steps(static_cast<int>(std::lround(s / kStep))); }

    // A collider at `pos` 0.2 wide and 0.3 high, centred on the object.
    static BoxCollider2D* addBox(GameObject& go, Vec2 size = {0.2f, 0.3f}, bool trigger = false) {
        auto* c = go.addComponent<BoxCollider2D>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }

    // A tagged object with a collider and a Probe.
    static GameObject& target(const std::string& name, Vec2 pos, const std::string& tag) {
        GameObject& go = GameObject::create(name);
        go.setTag(tag);
        go.transform().setPosition(Vec3{pos.x, pos.y, 0});
        addBox(go);
        go.addComponent<Probe>();
        return go;
    }
    static Probe& probe(GameObject& go) { return *go.getComponent<Probe>(); }

    // An enemy of kind T at `pos`, tagged "enemy", with its sprite and animator on a "Model" child
    // that relays the hit moment. Not yet started: send "startMove" (or call startMove) to walk.
    template <class T>
    static T& enemy(Vec2 pos, const std::string& name = "enemy-unit") {
        GameObject& go = GameObject::create(name);
        go.setTag("enemy");
        go.transform().setPosition(Vec3{pos.x, pos.y, 0});
        addBox(go);
        T* unit = go.addComponent<T>();
        GameObject& model = GameObject::create("Model", &go.transform());
        model.addComponent<SpriteRenderer>();
        model.addComponent<Animator>()->setController(unitController());
        model.addComponent<attackDetecetor>();
        return *unit;
    }

    // A hero of kind T named `name`, tagged "Player", with its "body" child (sprite, animator,
    // relay). Not yet started.
    template <class T>
    static T& hero(Vec2 pos, const std::string& name = "new_blademan") {
        GameObject& go = GameObject::create(name);
        go.setTag("Player");
        go.transform().setPosition(Vec3{pos.x, pos.y, 0});
        addBox(go);
        T* unit = go.addComponent<T>();
        GameObject& body = GameObject::create("body", &go.transform());
        body.addComponent<SpriteRenderer>();
        body.addComponent<Animator>()->setController(unitController());
        body.addComponent<attackDetecetor>();
        return *unit;
    }

    static Animator* modelAnimator(Component& unit) {
        return unit.gameObject().getComponentInChildren<Animator>(true);
    }
    static float x(const Component& c) { return c.transform().position().x; }
    static float y(const Component& c) { return c.transform().position().y; }
    static bool alive(const Ref<GameObject>& r) { return static_cast<bool>(r); }

    // The ground: a wide static collider named "ground" whose top is at `top`.
    static GameObject& ground(float top = 0) {
        GameObject& g = GameObject::create("ground");
        g.transform().setPosition(Vec3{0, top - 0.5f, 0});
        addBox(g, {40, 1});
        return g;
    }

    static std::size_t warningsContaining(const std::string& part) {
        std::size_t n = 0;
        for (const LogLine& l : Log::lines())
            if (l.text.find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace unittest
