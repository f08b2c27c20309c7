// Feedback player: steps over time with intensity, restoring what they change, replay, scene data.
#include <filesystem>

#include "FxTestSupport.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Paths.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestSupport.h"

using namespace eng;
using fxtest::FxTest;
using fxtest::kFrame;
using fxtest::near;

namespace {

// Plays feedback steps on a FeedbackPlayer and checks what they do to transforms, colours, the
// camera and sound, and that what they change is put back. Most tests build their steps with
// step(), start the player and run frames of fixed length, so the elapsed time decides which steps
// are under way. The FxTest fixture resets the engine and seeds the shared random generator before
// each test.
FeedbackStep step(FeedbackKind kind, float duration, float amplitude = 0.1f, float delay = 0) {
    FeedbackStep s;
    s.kind = kind;
    s.duration = duration;
    s.amplitude = amplitude;
    s.delay = delay;
    return s;
}

// The largest distance from `origin` over `frames` frames.
float largestSwing(Transform& t, const Vec3& origin, int frames) {
    float most = 0;
    for (int i = 0; i < frames; ++i) {
        Engine::runFrame(kFrame);
        // Keeps the maximum over the frames, as a single reading of a random shake might fall
        // close to the origin.
        most = std::max(most, Vec3::distance(t.localPosition(), origin));
    }
    return most;
}

}  // namespace

TEST_F(FxTest, ShakeRunsAfterItsDelayScalesWithIntensityAndRestores) {
    GameObject& wall = GameObject::create("wall");
    wall.transform().setLocalPosition({1, 2, 0});
    auto* player = wall.addComponent<FeedbackPlayer>();
    // Delay 0.2 plus duration 0.5 ends the play at 0.7 s. The 0.15 s below stays within the delay,
    // and the 40 frames after it (about 0.67 s) go past the end.
    player->steps = {step(FeedbackKind::ShakeTransform, 0.5f, 0.25f, 0.2f)};

    player->play(Vec3{7, 0, 0}, 1.0f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->playPosition(), (Vec3{7, 0, 0}));
    Engine::runSeconds(0.15f, kFrame);
    EXPECT_EQ(wall.transform().localPosition(), (Vec3{1, 2, 0})) << "nothing moves before the delay";
    float swing1 = largestSwing(wall.transform(), {1, 2, 0}, 40);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(wall.transform().localPosition(), (Vec3{1, 2, 0})) << "back exactly";

    // The same seed before both plays gives the same random shake, so the swings can be compared
    // as an exact ratio of 3 to 1.
    Random::seed(1234);
    player->play(wall.transform().position(), 1.0f);
    float again = largestSwing(wall.transform(), {1, 2, 0}, 50);
    Random::seed(1234);
    player->play(wall.transform().position(), 3.0f);
    float swing3 = largestSwing(wall.transform(), {1, 2, 0}, 50);
    EXPECT_GT(swing1, 0.05f);
    // Two axes, each moving by at most the amplitude, give a diagonal of 0.25 * sqrt(2), about
    // 0.354.
    EXPECT_LE(again, 0.25f * std::sqrt(2.0f) + 1e-4f);
    EXPECT_NEAR(swing3, 3 * again, 1e-3f) << "intensity scales the amplitude";
    EXPECT_EQ(wall.transform().localPosition(), (Vec3{1, 2, 0}));
}

TEST_F(FxTest, FlashAndPunchRestoreAndKeepOthersChanges) {
    GameObject& unit = GameObject::create("unit");
    auto* sr = unit.addComponent<SpriteRenderer>();
    sr->color = Color{0.2f, 0.4f, 0.6f, 1};
    GameObject& child = GameObject::create("child", &unit.transform());
    auto* childSr = child.addComponent<SpriteRenderer>();
    childSr->color = Color::black();
    auto* player = unit.addComponent<FeedbackPlayer>();
    FeedbackStep flash = step(FeedbackKind::FlashColour, 0.5f);
    flash.colour = Color{1, 0, 0, 1};
    FeedbackStep punch = step(FeedbackKind::PunchScale, 0.5f, 0.5f);
    punch.axes = {1, 1, 0};
    player->steps = {flash, punch};

    player->play();
    EXPECT_NEAR(sr->color.r, 1.0f, 1e-5f) << "the flash shows at once";
    EXPECT_NEAR(sr->color.g, 0.0f, 1e-5f);
    EXPECT_EQ(childSr->color, (Color{1, 0, 0, 1})) << "children flash too";
    Engine::runSeconds(0.25f, kFrame);
    // Red fades from the flash's 1.0 to the original 0.2, so the middle is 0.6; the tolerance
    // allows for the frame steps.
    EXPECT_NEAR(sr->color.r, 0.6f, 0.03f) << "half-way back";
    // Scale 1 plus the amplitude 0.5.
    EXPECT_NEAR(unit.transform().localScale().x, 1.5f, 0.01f) << "the punch peaks half-way";
    EXPECT_EQ(unit.transform().localScale().z, 1.0f) << "only the given axes";
    childSr->color.a = 0.5f;  // someone else fades the child meanwhile
    Engine::runSeconds(0.3f, kFrame);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(sr->color, (Color{0.2f, 0.4f, 0.6f, 1})) << "restored exactly";
    EXPECT_EQ(unit.transform().localScale(), Vec3::one());
    // The restore must take back the flash alone. Writing the remembered colour over the child
    // would also undo the fade to 0.5.
    EXPECT_NEAR(childSr->color.a, 0.5f, 1e-5f) << "the other change survives the restore";
    EXPECT_NEAR(childSr->color.r, 0.0f, 1e-5f);

    // Half intensity flashes half-way.
    player->play(unit.transform().position(), 0.5f);
    // Half of the way from 0.2 to 1.0: 0.2 + 0.5 * 0.8 = 0.6.
    EXPECT_NEAR(sr->color.r, 0.6f, 1e-5f);
    // No frame runs after this, so stop() itself has to restore the colour.
    player->stop();
    EXPECT_EQ(sr->color, (Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(FxTest, ReplayStopAndDisableRestoreTheOriginalNotTheMidEffectState) {
    GameObject& g = GameObject::create("g");
    auto* player = g.addComponent<FeedbackPlayer>();
    // Both steps last 0.4 s and 8 frames take about 0.13 s, so each replay below interrupts them
    // midway.
    player->steps = {step(FeedbackKind::ShakeTransform, 0.4f, 1.0f), step(FeedbackKind::PunchScale, 0.4f, 1.0f)};

    player->play();
    Engine::runFrames(8, kFrame);
    // Makes sure the shake has really moved the object; otherwise the replay would have nothing to
    // restore.
    ASSERT_NE(g.transform().localPosition(), Vec3::zero());
    player->play();  // restarts from the original, not from where the shake stood
    Engine::runFrames(8, kFrame);
    player->play();
    Engine::runSeconds(0.5f, kFrame);
    EXPECT_EQ(g.transform().localPosition(), Vec3::zero());
    EXPECT_EQ(g.transform().localScale(), Vec3::one());

    player->play();
    Engine::runFrames(5, kFrame);
    // Deactivating ends the play and restores within the call, as no later frame would update an
    // inactive player.
    g.setActive(false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(g.transform().localPosition(), Vec3::zero());
    EXPECT_EQ(g.transform().localScale(), Vec3::one());
    player->play();
    EXPECT_FALSE(player->isPlaying()) << "an inactive player does not start what it could not finish";
}

TEST_F(FxTest, CameraShakeTakesTheMainCameraAndFollowsTheClockOption) {
    GameObject& camObj = GameObject::create("Main Camera");
    // The step has no target and the player sits on another object, so the camera has to be found
    // as the main one, by this tag.
    camObj.setTag("MainCamera");
    camObj.addComponent<Camera>();
    camObj.transform().setLocalPosition({0, 0, -10});
    GameObject& fx = GameObject::create("fx");
    auto* player = fx.addComponent<FeedbackPlayer>();
    player->steps = {step(FeedbackKind::ShakeCamera, 0.5f, 0.3f)};

    Time::setTimeScale(0);
    player->play();
    Engine::runFrames(5, kFrame);
    EXPECT_EQ(player->elapsed(), 0.0f) << "time scale 0 holds a scaled player";
    EXPECT_EQ(camObj.transform().localPosition(), (Vec3{0, 0, -10}));

    // Switched during the play, which continues on unscaled time. The 40 frames, about 0.67 s,
    // outlast the 0.5 s shake.
    player->ignoreTimeScale = true;
    float swing = largestSwing(camObj.transform(), {0, 0, -10}, 40);
    EXPECT_GT(swing, 0.05f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(camObj.transform().localPosition(), (Vec3{0, 0, -10}));
}

TEST_F(FxTest, StepsComeFromSceneDataAndATargetDestroyedSinceIsSkipped) {
    // The steps are records within a component's list, with kinds given by name. Both target the
    // wall, not the hub that holds the player.
    const char* scene = R"({"objects": [
        {"name": "wall", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]}]},
        {"name": "hub", "components": [{"type": "FeedbackPlayer", "steps": [
            {"kind": "FlashColour", "target": {"ref": "/wall"}, "duration": 0.2, "colour": [0, 1, 0, 1]},
            {"kind": "PunchScale", "target": {"ref": "/wall"}, "delay": 0.1, "duration": 0.2, "amplitude": 0.4}]}]}]})";
    LoadResult r = SceneManager::loadSceneFromJson(scene);
    ASSERT_TRUE(r.ok) << r.error;
    GameObject* wall = GameObject::find("wall");
    auto* player = GameObject::find("hub")->getComponent<FeedbackPlayer>();
    ASSERT_EQ(player->steps.size(), 2u);
    EXPECT_EQ(player->steps[1].kind, FeedbackKind::PunchScale);
    EXPECT_EQ(player->steps[1].delay, 0.1f);

    player->play();
    EXPECT_EQ(wall->getComponent<SpriteRenderer>()->color, (Color{0, 1, 0, 1}));
    // The punch ends last, at 0.1 + 0.2 = 0.3 s, so both steps are over by now.
    Engine::runSeconds(0.4f, kFrame);
    EXPECT_EQ(wall->getComponent<SpriteRenderer>()->color, Color::white());

    // The target is gone: the steps do nothing, and the player's own object is not used instead.
    player->play();
    // Destroyed in the middle of a play; the second play() below then starts with the target
    // already gone. Both must pass without touching it.
    destroyImmediate(wall);
    Engine::runSeconds(0.4f, kFrame);
    player->play();
    Engine::runSeconds(0.4f, kFrame);
    EXPECT_EQ(player->transform().localScale(), Vec3::one());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(FxTest, SoundStepPlaysTheNamedClip) {
    // The step names the clip just "tone", so the file is placed as sound/tone.ogg under a
    // temporary assets root.
    auto root = basekeep_test::makeTempDir("fx-sound");
    std::filesystem::create_directories(root / "sound");
    std::filesystem::copy_file(basekeep_test::sourceDir() / "tests/engine/audio/data/tone.ogg", root / "sound/tone.ogg");
    auto old = Paths::assetsRoot();
    Paths::setAssetsRoot(root);
    // The device is shared by the process, so leftover sounds would spoil the counts below.
    AudioDevice::instance().stopAll();

    GameObject& g = GameObject::create("g");
    auto* player = g.addComponent<FeedbackPlayer>();
    FeedbackStep s = step(FeedbackKind::PlaySound, 0, 0, 0.1f);
    s.sound = "tone";
    player->steps = {s};
    player->play();
    EXPECT_EQ(AudioDevice::instance().playingCount(), 0u) << "not before its delay";
    Engine::runSeconds(0.2f, kFrame);
    EXPECT_EQ(AudioDevice::instance().playingCount(), 1u);
    EXPECT_FALSE(player->isPlaying()) << "a sound step takes no time of its own";
    // The clip outlasts the player, so it is stopped here before the old assets root returns.
    AudioDevice::instance().stopAll();
    Paths::setAssetsRoot(old);
}
