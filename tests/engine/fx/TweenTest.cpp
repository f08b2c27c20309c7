// Easing curves and tweens: values over time, completion, kills, destroyed targets, time scale.
#include <cmath>
#include <string>
#include <vector>

#include "FxTestSupport.h"
#include "engine/fx/Ease.h"

using namespace eng;
using fxtest::FxTest;
using fxtest::kFrame;
using fxtest::near;

// The cast relies on the Ease values running from 0 to kEaseCount - 1 without gaps. Inputs outside
// 0 to 1 are clamped before or by the curve, so a tween that overruns its time still ends on 1.
TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndKeepsItsName) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(easeName(e)));
        EXPECT_FLOAT_EQ(ease(e, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(ease(e, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(ease(e, -0.5f), 0.0f) << "clamped below";
        EXPECT_FLOAT_EQ(ease(e, 2.0f), 1.0f) << "clamped above";
        // Must stop the test on an unknown name, because the next line dereferences the optional.
        ASSERT_TRUE(easeFromName(easeName(e)).has_value());
        EXPECT_EQ(*easeFromName(easeName(e)), e);
    }
    EXPECT_FALSE(easeFromName("OutBackwards").has_value());
}

TEST(Ease, KnownValues) {
    struct Case {
        Ease e;
        float t, expected;
    };
    // The values follow from the usual formulas: InOutQuint at 0.25 is 16 * 0.25^5 = 0.015625,
    // OutExpo at 0.5 is 1 - 2^-5 = 0.96875, and InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2. In and
    // Out forms mirror each other, so InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InOutQuint, 0.75f, 0.984375f},
        {Ease::OutBack, 0.5f, 1.0876975f},   // overshoots
        {Ease::InBack, 0.5f, -0.0876975f},   // dips below the start
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.6f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(easeName(c.e)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(ease(c.e, c.t), c.expected, 1e-5f);
    }
}

TEST_F(FxTest, ScaleTweenRunsOverTimeAndCompletesOnce) {
    GameObject& panel = GameObject::create("panel");
    int completed = 0;
    Vec3 scaleAtComplete;
    // The callback holds references to locals of this test, so they have to outlive the tween. It
    // copies the scale at the moment it runs, which shows the order of the last write and the
    // callback; reading the scale later could not.
    TweenHandle h = Tween::scaleTo(panel.transform(), 0.0f, 0.5f).setEase(Ease::Linear).onComplete([&] {
        ++completed;
        scaleAtComplete = panel.transform().localScale();
    });
    EXPECT_TRUE(h.isActive());
    Engine::runFrames(15, kFrame);  // 0.25 s
    EXPECT_TRUE(near(panel.transform().localScale(), {0.5f, 0.5f, 0.5f}, 1e-3f));
    EXPECT_EQ(completed, 0);
    // Brings the total to 31 frames, one more than the 30 that 0.5 s needs, so rounding in the
    // summed time cannot leave the tween unfinished.
    Engine::runFrames(16, kFrame);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(scaleAtComplete, Vec3::zero()) << "the goal is set exactly before onComplete";
    EXPECT_FALSE(h.isActive());
    // Runs another full duration to show that a finished tween is dropped and its callback does
    // not fire again.
    Engine::runFrames(30, kFrame);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::activeCount(), 0u);
}

TEST_F(FxTest, WorldMoveAndRotationTweensPassHalfWayAndEndOnTheirGoals) {
    GameObject& parent = GameObject::create("parent");
    parent.transform().setLocalPosition({5, 0, 0});
    GameObject& g = GameObject::create("g");
    // Passing false keeps the local position at zero instead of the world position, so the child
    // starts at the parent's (5, 0, 0).
    g.transform().setParent(parent.transform(), false);
    Tween::moveTo(g.transform(), {1, 1, 0}, 1.0f).setEase(Ease::Linear);  // world (5, 0, 0) to (1, 1, 0)
    Tween::localRotateTo(g.transform(), Quat::euler(0, 0, 90), 1.0f).setEase(Ease::Linear);
    Engine::runSeconds(0.5f, kFrame);
    // Half-way from 5 to 1 is 3, from 0 to 1 is 0.5, and from 0 to 90 degrees is 45. The two
    // tweens act on one transform at the same time without disturbing each other.
    EXPECT_NEAR(g.transform().position().x, 3.0f, 0.05f);
    EXPECT_NEAR(g.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(g.transform().localEulerAngles().z, 45.0f, 1.0f);
    Engine::runSeconds(0.6f, kFrame);
    EXPECT_NEAR(g.transform().localPosition().x, -4.0f, 1e-5f);  // the goal was a world position
    EXPECT_NEAR(g.transform().localPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(g.transform().localEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_FALSE(Tween::isTweening(g));
}

TEST_F(FxTest, EaseShapesTheWayAndDelayHoldsTheStart) {
    GameObject& g = GameObject::create("g");
    // The delay comes on top of the duration: the object waits until 0.5 s, moves until 1.5 s, and
    // the three runs below sample it at 0.5, 1.0 and 1.6 s. OutQuad half-way is 1 - 0.5 * 0.5 =
    // 0.75, hence x = 7.5.
    Tween::localMoveTo(g.transform(), {10, 0, 0}, 1.0f).setEase(Ease::OutQuad).setDelay(0.5f);
    Engine::runSeconds(0.5f, kFrame);
    EXPECT_NEAR(g.transform().localPosition().x, 0.0f, 0.2f);
    Engine::runSeconds(0.5f, kFrame);  // half-way through the move: OutQuad gives 0.75
    EXPECT_NEAR(g.transform().localPosition().x, 7.5f, 0.2f);
    Engine::runSeconds(0.6f, kFrame);
    EXPECT_EQ(g.transform().localPosition(), (Vec3{10, 0, 0}));
}

TEST_F(FxTest, TimeScaleHoldsScaledTweensOnly) {
    GameObject& a = GameObject::create("a");
    GameObject& b = GameObject::create("b");
    Tween::localMoveTo(a.transform(), {1, 0, 0}, 1.0f).setEase(Ease::Linear);
    Tween::localMoveTo(b.transform(), {1, 0, 0}, 1.0f).setEase(Ease::Linear).setIgnoreTimeScale();
    // Set after both tweens are made, so the scale acts on running tweens and is not something
    // fixed at their creation.
    Time::setTimeScale(0);
    Engine::runSeconds(0.5f, kFrame);
    EXPECT_EQ(a.transform().localPosition().x, 0.0f);
    EXPECT_NEAR(b.transform().localPosition().x, 0.5f, 0.02f);
    Time::setTimeScale(3);
    // The scaled tween goes from 0 to 0.2 * 3 = 0.6, while the other one adds just the real 0.2 s
    // to its 0.5 and reaches 0.7.
    Engine::runSeconds(0.2f, kFrame);  // 0.6 s of scaled time
    EXPECT_NEAR(a.transform().localPosition().x, 0.6f, 0.02f);
    EXPECT_NEAR(b.transform().localPosition().x, 0.7f, 0.02f);
}

TEST_F(FxTest, KillByHandleOrTargetWithOrWithoutCompleting) {
    GameObject& g = GameObject::create("g");
    GameObject& other = GameObject::create("other");
    int calls = 0;
    TweenHandle h = Tween::localMoveTo(g.transform(), {4, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++calls; });
    Engine::runSeconds(0.25f, kFrame);
    // Kept from the frame before the kill, because the exact value depends on the frame steps. The
    // later comparison is exact, so even one more step of the tween would show.
    float mid = g.transform().localPosition().x;
    EXPECT_TRUE(h.kill());
    EXPECT_FALSE(h.kill()) << "a second kill finds nothing";
    Engine::runSeconds(1.0f, kFrame);
    EXPECT_EQ(g.transform().localPosition().x, mid) << "a kill leaves the value where it was";
    EXPECT_EQ(calls, 0);

    // By target: a GameObject reaches its transform's tweens; other objects' tweens stay.
    Tween::scaleTo(g.transform(), 2.0f, 1.0f).onComplete([&] { ++calls; });
    Tween::localMoveTo(g.transform(), {9, 0, 0}, 1.0f).onComplete([&] { ++calls; });
    TweenHandle kept = Tween::localMoveTo(other.transform(), {1, 0, 0}, 1.0f);
    EXPECT_TRUE(Tween::isTweening(g));
    // No frame has run since these tweens were made, so the values can reach their goals only
    // through the completing kill. It returns how many tweens it ended and runs their callbacks;
    // the first tween was killed without its callback, so calls goes from 0 to 2.
    EXPECT_EQ(Tween::kill(g, true), 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(g.transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(g.transform().localPosition(), (Vec3{9, 0, 0}));
    EXPECT_FALSE(Tween::isTweening(g));
    EXPECT_TRUE(kept.isActive());
}

TEST_F(FxTest, TweenOfDestroyedTargetEndsQuietly) {
    GameObject& g = GameObject::create("g");
    int calls = 0;
    Tween::scaleTo(g.transform(), 0.0f, 0.5f).onComplete([&] { ++calls; });
    // Together with its neighbours this covers a transform tween, a value tween bound to the
    // object and a shake, each of which has to notice that its target is gone.
    Tween::value(g, 0, 1, 0.5f, [&](float) { ++calls; });
    Tween::shakePosition(g.transform(), 0.5f, 1.0f);
    Engine::runFrames(2, kFrame);
    // The value tween has already called back during the two frames. Clearing the counter here
    // makes the final zero speak for the time after the destruction alone.
    calls = 0;
    // The reference g is dead from here on, so the checks below look at the counter, the tween
    // count and the log.
    destroyImmediate(g);
    Engine::runSeconds(1.0f, kFrame);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tween::activeCount(), 0u);
    EXPECT_TRUE(Log::linesAtLeast(LogLevel::Warning).empty());
}

TEST_F(FxTest, CallbacksMayChainAndKillTweens) {
    GameObject& g = GameObject::create("g");
    std::vector<float> starts;
    // Declared outside the callback so that the handle made in there can still be asked for its
    // state afterwards.
    TweenHandle second;
    Tween::localMoveTo(g.transform(), {1, 0, 0}, 0.1f).onComplete([&] {
        second = Tween::localMoveTo(g.transform(), {3, 0, 0}, 0.1f).setEase(Ease::Linear);
        starts.push_back(g.transform().localPosition().x);
        // Runs from inside a completion callback, so the set of tweens grows and is emptied while
        // the tween that called is still finishing. Nothing is completed by it, which is why x
        // stays at 1 and does not jump to 3.
        Tween::killAll();  // ends the tween just made too
    });
    Engine::runSeconds(0.2f, kFrame);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(second.isActive());
    EXPECT_EQ(g.transform().localPosition().x, 1.0f);

    // A tween made in a callback starts from where the first one ended.
    Tween::localMoveTo(g.transform(), {2, 0, 0}, 0.1f).onComplete([&] {
        Tween::localMoveTo(g.transform(), {4, 0, 0}, 0.2f).setEase(Ease::Linear);
    });
    Engine::runSeconds(0.2f, kFrame);  // the second runs for about 0.1 s from x = 2
    EXPECT_NEAR(g.transform().localPosition().x, 3.0f, 0.2f);
    Engine::runSeconds(0.2f, kFrame);
    EXPECT_EQ(g.transform().localPosition().x, 4.0f);
}

TEST_F(FxTest, YoyoLoopsEndBackAtTheStartAndCompleteOnce) {
    GameObject& g = GameObject::create("g");
    int calls = 0;
    // The duration counts for one pass, so two yoyo passes take 0.4 s: out to 2 by 0.2 s and back
    // to 0. The callback waits for the last pass and does not run at the turn.
    Tween::localMoveTo(g.transform(), {2, 0, 0}, 0.2f).setEase(Ease::Linear).setLoops(2, LoopType::Yoyo).onComplete([&] {
        ++calls;
    });
    Engine::runSeconds(0.2f, kFrame);
    EXPECT_NEAR(g.transform().localPosition().x, 2.0f, 0.2f);
    Engine::runSeconds(0.3f, kFrame);
    EXPECT_EQ(g.transform().localPosition().x, 0.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(FxTest, ShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
    GameObject& cam = GameObject::create("cam");
    cam.transform().setLocalPosition({3, 2, -10});
    // The vector gives a strength for each axis, and the zeros keep y and z still.
    Tween::shakePosition(cam.transform(), 1.0f, Vec3{1, 0, 0}).setEase(Ease::InOutQuint);
    float maxDx = 0;
    // Runs 70 frames for a shake of 60, so the last ones see the object after the end. The ASSERT
    // checks stop at the first bad frame instead of reporting every one after it.
    for (int i = 0; i < 70; ++i) {
        Engine::runFrame(kFrame);
        Vec3 p = cam.transform().localPosition();
        maxDx = std::max(maxDx, std::fabs(p.x - 3));
        ASSERT_EQ(p.y, 2.0f) << "an x-only shake leaves y alone";
        ASSERT_LE(std::fabs(p.x - 3), 1.0f + 1e-4f);
    }
    // Without a lower bound, a shake that never moved the object would pass the other checks too.
    EXPECT_GT(maxDx, 0.3f);
    EXPECT_EQ(cam.transform().localPosition(), (Vec3{3, 2, -10})) << "exactly back at the start";
}

TEST_F(FxTest, ShakeKeepsMovesMadeByOthersAndRepeatsWithTheSameSeed) {
    // A run of 40 frames covers the 30 of the shake and 10 more. Seeding after the reset and
    // before the shake is made lets two runs with one seed give the same path.
    auto run = [](std::uint64_t seed, bool moveDuring) {
        Engine::reset();
        Random::seed(seed);
        GameObject& g = GameObject::create("g");
        Tween::shakePosition(g.transform(), 0.5f, 1.0f);
        std::vector<Vec3> path;
        for (int i = 0; i < 40; ++i) {
            Engine::runFrame(kFrame);
            // Moves the object in the middle of the shake, between two frames. The 5 units survive
            // only if the shake adds and takes back its own offset; restoring a position saved at
            // the start would lose them.
            if (moveDuring && i == 10) g.transform().translate({0, 5, 0});
            path.push_back(g.transform().localPosition());
        }
        return path;
    };
    auto a = run(7, false), b = run(7, false), c = run(8, false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    auto moved = run(7, true);
    EXPECT_TRUE(near(moved.back(), {0, 5, 0}, 1e-5f)) << "a move made during the shake stays";
}
