// The fader: fifty-one physics steps to black, GameData::init at full black, the scene of each
// return code, stalls at time scale 0, a restarted fade, and sound effects cut at the message.
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// A scene holding only a fader, as the screens' scenes have it (its cover starts enabled here, so
// the start has to switch it off).
constexpr const char* kStartScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "PanelFade", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}, {"type": "PanelFade"}]}]}]})";

// Loads a small scene holding one fader, sends its object the returnTitle message and advances the
// engine in whole physics steps, reading the cover's alpha, the active scene and GameData between
// steps. The message only starts the fade; the scene change comes on the step that reaches full
// black, so the checks sit just before and just after the 51st step. The return code lives in the
// static PanelFade::returnType, so it outlasts a scene until resetAll sets it back to -100. The
// tests that change scenes hold a ScopedAssetsRoot for their whole length, because the target
// scenes are read only when the fade ends.
class FaderTest : public ScreensTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // The frame lets the fader's start code run, which switches the cover off. The returned
    // reference belongs to the loaded scene, so the tests stop using it once another scene has
    // taken over.
    PanelFade& startScene() {
        auto r = eng::SceneManager::loadSceneFromJson(kStartScene, "Start");
        EXPECT_TRUE(r.ok) << r.error;
        frames(1);
        return *eng::GameObject::find("PanelFade")->getComponent<PanelFade>();
    }
    static float alpha(PanelFade& f) { return f.image->color.a; }
};

TEST_F(FaderTest, EachReturnCodeLoadsItsSceneOnTheFiftyFirstStep) {
    ScopedAssetsRoot root(std::filesystem::path(SCREENS_FIXTURES) / "fader");
    struct Case {
        std::int32_t code;
        const char* scene;  // null: nothing loads
        bool async;
    } cases[] = {{-1, "Game", true}, {1, "MainMenu", true}, {2, "LevelMenu", true}, {3, "Game", false}, {7, nullptr, false}};
    // The reset at the top of each pass takes the engine back to its defaults, so the 0.02 s step
    // is set again, as SetUp does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        resetAll();
        eng::Time::setFixedDeltaTime(0.02f);
        PanelFade& fade = startScene();
        EXPECT_FALSE(fade.image->enabled()) << "each scene shows at once, without a fade from black";
        GameData& d = data();
        eng::sendMessage(fade.gameObject(), "returnTitle", c.code);
        EXPECT_EQ(PanelFade::returnType, c.code);
        EXPECT_TRUE(fade.image->enabled());

        // At 0.02 s a step, 50 steps make 1.00 s and the cover is still short of black; the reset
        // of GameData and the load both come with step 51, at 1.02 s.
        steps(50);
        EXPECT_LT(alpha(fade), 1.0f);
        EXPECT_EQ(d.coin, 0) << "the per-level reset waits for full black";
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "Start");

        steps(1);
        EXPECT_EQ(d.coin, 100) << "GameData::init at full black";
        if (!c.scene) {
            // Nearly two more fade lengths pass, enough to show that no late load follows.
            steps(100);
            EXPECT_EQ(eng::SceneManager::activeSceneName(), "Start");
            EXPECT_FLOAT_EQ(alpha(fade), 1.0f) << "an unknown code leaves the cover black";
            EXPECT_TRUE(fade.image->enabled());
            continue;
        }
        // For the asynchronous codes step 51 only begins the load, so the old scene is still
        // active and a few frames are needed to finish it. Code 3 has replaced the scene within
        // the step itself.
        if (c.async) {
            ASSERT_TRUE(fade.loadOperation());
            EXPECT_EQ(eng::SceneManager::activeSceneName(), "Start") << "an asynchronous load is not there yet";
            frames(3);
        } else {
            EXPECT_EQ(eng::SceneManager::activeSceneName(), c.scene) << "code 3 loads at once";
        }
        EXPECT_EQ(eng::SceneManager::activeSceneName(), c.scene);
        // Finding the root object, such as GameRoot, proves that the scene's contents were built
        // and not just its name set.
        EXPECT_TRUE(eng::GameObject::find(std::string(c.scene) + "Root"));
    }
}

TEST_F(FaderTest, TheFadeStallsAtTimeScaleZero) {
    ScopedAssetsRoot root(std::filesystem::path(SCREENS_FIXTURES) / "fader");
    PanelFade& fade = startScene();
    eng::Time::setTimeScale(0);
    // Code 3 loads within the step that reaches black, so the scene can be checked right after the
    // 51 steps below.
    eng::sendMessage(fade.gameObject(), "returnTitle", std::int32_t{3});
    frames(300);
    EXPECT_FLOAT_EQ(alpha(fade), 0.0f);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Start");
    eng::Time::setTimeScale(1);
    // The whole 51 steps are still needed, since the 300 stalled frames added nothing to the fade.
    steps(51);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");
}

TEST_F(FaderTest, ALaterReturnTitleRestartsTheFadeAndDecidesTheScene) {
    ScopedAssetsRoot root(std::filesystem::path(SCREENS_FIXTURES) / "fader");
    PanelFade& fade = startScene();
    eng::sendMessage(fade.gameObject(), "returnTitle", std::int32_t{3});
    steps(30);
    EXPECT_GT(alpha(fade), 0.5f);
    eng::sendMessage(fade.gameObject(), "returnTitle", std::int32_t{2});
    EXPECT_FLOAT_EQ(alpha(fade), 0.0f);
    // The count starts again from the second message: 30 + 51 = 81 steps in all. A fade that
    // merely went on would have been black after 21 of these 50 steps.
    steps(50);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Start");
    steps(1);
    frames(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "LevelMenu");
}

TEST_F(FaderTest, FadeOutClearsTheCoverAndDisablesIt) {
    PanelFade& fade = [&]() -> PanelFade& {
        auto r = eng::SceneManager::loadSceneFromJson(kStartScene, "Start");
        EXPECT_TRUE(r.ok) << r.error;
        frames(1);
        return *eng::GameObject::find("PanelFade")->getComponent<PanelFade>();
    }();
    fade.fadeOut();
    EXPECT_TRUE(fade.image->enabled());
    EXPECT_FLOAT_EQ(alpha(fade), 1.0f);
    // The way back to clear takes the same 51 steps, and the cover stays enabled until the last
    // one.
    steps(50);
    EXPECT_TRUE(fade.image->enabled());
    steps(1);
    EXPECT_FALSE(fade.image->enabled());
    EXPECT_FLOAT_EQ(alpha(fade), 0.0f);
    EXPECT_FALSE(fade.isFadeOut);
}

TEST_F(FaderTest, AFailedLoadLeavesThePlayerOnTheSceneWithTheCoverClear) {
    // LevelMenu's file is missing (an asynchronous load), Game's is cut short (code 3, at once).
    ScopedAssetsRoot root(std::filesystem::path(SCREENS_FIXTURES) / "fader-broken");
    struct Case { std::int32_t code; const char* error; } cases[] = {{2, "scenes/LevelMenu.json"}, {3, "scenes/Game.json"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        resetAll();
        eng::Time::setFixedDeltaTime(0.02f);
        PanelFade& fade = startScene();
        // Cleared after the start scene is up, so the count below holds only what the fade and its
        // load log.
        eng::Log::clear();
        eng::sendMessage(fade.gameObject(), "returnTitle", c.code);
        // 51 steps reach black and three more give the asynchronous load time to fail. Code 3
        // fails on step 51 itself, so its cover may already be clearing by now; the 51 steps
        // further down are enough for both.
        steps(51 + 3);
        ASSERT_EQ(eng::SceneManager::activeSceneName(), "Start");
        auto errors = eng::Log::linesAtLeast(eng::LogLevel::Error);
        // Must be an ASSERT, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << "the failure is logged once";
        EXPECT_NE(errors[0].text.find(c.error), std::string::npos) << errors[0].text;
        steps(51);
        EXPECT_FALSE(fade.image->enabled()) << "the cover fades back out instead of staying black";
        EXPECT_FLOAT_EQ(alpha(fade), 0.0f);
        // Longer than one fade, so a second attempt at the load would have logged its error by
        // now.
        steps(60);
        EXPECT_EQ(eng::Log::linesAtLeast(eng::LogLevel::Error).size(), 1u) << "and is not retried";
    }
}

TEST_F(FaderTest, SoundEffectsStopWhenTheMessageArrives) {
    eng::GameObject& music = object("music");
    music.addComponent<musicScript>();
    eng::GameObject& cv = canvas();
    eng::GameObject& f = ui("PanelFade", &cv);
    f.addComponent<eng::UIImage>();
    f.addComponent<PanelFade>();
    frames(1);
    GameManager& gm = GameManager::getInstance();
    ASSERT_TRUE(gm.playSfx("explosion"));
    ASSERT_TRUE(gm.isPlayingSfx("explosion"));
    // No frame runs between the message and the check, so the sound has to stop on arrival and not
    // at full black.
    eng::sendMessage(f, "returnTitle", std::int32_t{3});
    EXPECT_FALSE(gm.isPlayingSfx("explosion"));
}

}  // namespace
