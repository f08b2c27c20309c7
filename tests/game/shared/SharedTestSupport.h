#pragma once
// Shared helpers of the game/shared tests: a clean engine per test and exact control of the clock.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/services/EventHub.h"
#include "game/shared/SharedRegistry.h"

namespace sharedtest {

class SharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::reset();
        eng::EventHub::get().clear();
        eng::Log::clear();
        registerSharedTypes();
    }
    void TearDown() override {
        eng::Engine::reset();
        eng::EventHub::get().clear();
    }
};

// Runs frames of `step` seconds (at most 1/4 s, which the engine does not clamp) until `seconds` of
// real time have passed; the scaled clock moves by that times the time scale.
inline void advance(float seconds, float step = 0.25f) {
    while (seconds > 1e-6f) {
        float dt = seconds < step ? seconds : step;
        eng::Engine::runFrame(dt);
        seconds -= dt;
    }
}

// Root objects of the active scene with that name (inactive ones included).
inline int countRoots(std::string_view name) {
    int n = 0;
    for (eng::GameObject* g : eng::SceneManager::rootObjects())
        if (g->alive() && g->name() == name) ++n;
    return n;
}

inline std::size_t logCount(std::string_view line) { return eng::Log::count(line); }

}  // namespace sharedtest
