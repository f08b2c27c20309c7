// The battle scene "Game" drawn headless at 1280x720 with the software renderer, pixel for pixel
// against pictures kept beside this file: the start overlay over the empty field, and level 0 a few
// seconds in (the HUD's counters, buttons and bars, the first units walking and fighting). Any
// change to how sprites, UI images or texts reach the screen shows here as differing pixels.
//
// BASEKEEP_UPDATE_PICTURES=1 writes the pictures afresh instead (after a deliberate change of what
// is drawn; look at them before keeping them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/app/Application.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

std::filesystem::path picturesDir() { return basekeep_test::sourceDir() / "tests/scenarios/battle_game/pictures"; }

// Differing pixels (red, green and blue: the frame's own alpha is never shown), the largest
// difference of a channel and the first differing pixel.
struct Difference {
    std::size_t pixels = 0;
    int largest = 0;
    int firstX = -1, firstY = -1;
};

Difference compare(const eng::Image& a, const eng::Image& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
            if (worst == 0) continue;
            if (d.pixels++ == 0) d.firstX = x, d.firstY = y;
            d.largest = std::max(d.largest, worst);
        }
    return d;
}

class BattlePictures : public testing::Test {
protected:
    static void SetUpTestSuite() {
        basekeep_test::installForDrawnGameScenes();
    }

    void SetUp() override {
        basekeep_test::freshGame("battle-pictures");
        eng::GraphicsOptions o;
        o.headless = true;
        o.width = 1280;
        o.height = 720;
        graphics = eng::Graphics::create(o);
        ASSERT_TRUE(graphics);
        eng::Application::loadSortingLayers();  // as a start reads them from build.json
        eng::RenderSystem::install();
        eng::Random::seed(7);
        auto r = basekeep_test::loadGameScene();
        ASSERT_TRUE(r) << r.error;
        eng::Engine::runFrames(2, kFrame);
    }
    void TearDown() override {
        eng::Engine::reset();
        eng::RenderSystem::uninstall();
        graphics.reset();
    }

    // The next frame as the game draws it, against the kept picture `name`.
    void expectFrameLike(const std::string& name) {
        eng::Engine::runFrame(kFrame);  // its Render stage draws the world, then the UI
        eng::Image frame = graphics->readPixels();
        ASSERT_FALSE(frame.empty());
        const std::filesystem::path kept = picturesDir() / (name + ".png");
        if (const char* update = std::getenv("BASEKEEP_UPDATE_PICTURES"); update && *update == '1') {
            ASSERT_TRUE(frame.savePng(kept)) << kept;
            return;
        }
        auto want = eng::Image::load(kept);
        ASSERT_TRUE(want) << kept;
        ASSERT_EQ(want->width, frame.width);
        ASSERT_EQ(want->height, frame.height);
        Difference d = compare(*want, frame);
        if (d.pixels == 0) return;
        const std::filesystem::path seen = basekeep_test::makeTempDir("battle-pictures-seen") / (name + ".png");
        frame.savePng(seen);
        ADD_FAILURE() << name << ": " << d.pixels << " pixels differ (largest by " << d.largest << ", first at "
                      << d.firstX << "," << d.firstY << " from the top-left); drawn: " << seen;
    }

    static constexpr float kFrame = 1.0f / 50.0f;
    std::unique_ptr<eng::Graphics> graphics;
};

}  // namespace

TEST_F(BattlePictures, TheStartOverlayOverTheField) { expectFrameLike("start-overlay"); }

TEST_F(BattlePictures, LevelZeroUnderWay) {
    basekeep_test::startLevelZero(kFrame);
    GameData::getInstance().coin = 1234;
    eng::Engine::runSeconds(14.0f, kFrame);  // the first waves are out and the fronts have met
    expectFrameLike("level-zero");
}
