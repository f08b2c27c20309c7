#pragma once
// Shared by the effect tests: a fixture that resets the engine, the log, the clock and the shared
// random generator, and registers the effect types.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/fx/FxTypes.h"
#include "engine/fx/Tween.h"
#include "engine/render/RenderSystem.h"

namespace fxtest {

constexpr float kFrame = 1.0f / 60.0f;

class FxTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::registerFxTypes();
        eng::RenderSystem::registerTypes();
        eng::Engine::reset();
        eng::Log::clear();
        eng::Random::seed(1234);
    }
    void TearDown() override { eng::Engine::reset(); }
};

inline ::testing::AssertionResult near(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-4f) {
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

}  // namespace fxtest
