// The order of one frame, the clocks and the fixed steps.
#include "CoreTestSupport.h"
#include "engine/base/MainThread.h"
#include "engine/base/Random.h"

using namespace eng;
using coretest::CoreTest;
using coretest::record;
using coretest::take;
using Events = std::vector<std::string>;

namespace {

// Records which stage it is in, from its own callbacks and from three endless routines that resume
// at different points of the frame. The routines wait before they record, so an entry marks a
// resume and not the launch in start.
class Stages : public Component {
public:
    void fixedUpdate() override { record("fixedUpdate"); }
    void update() override { record("update"); }
    void lateUpdate() override { record("lateUpdate"); }
    void start() override {
        record("start");
        startRoutine(frames());
        startRoutine(fixedSteps());
        startRoutine(ends());
    }
    Routine frames() {
        while (true) {
            co_await nextFrame();
            record("routine.frame");
        }
    }
    Routine fixedSteps() {
        while (true) {
            co_await nextFixedStep();
            record("routine.fixed");
        }
    }
    Routine ends() {
        while (true) {
            co_await endOfFrame();
            record("routine.endOfFrame");
        }
    }
};

class Doomed : public Component {
public:
    void onDestroy() override { record("destroyed"); }
};

// Samples the clock from inside fixedUpdate, where deltaTime reads as the fixed step and not as
// the frame time.
class FixedCounter : public Component {
public:
    int steps = 0;
    float seenDelta = 0;
    bool inFixed = false;
    void fixedUpdate() override {
        ++steps;
        seenDelta = Time::deltaTime();
        inFixed = Time::inFixedStep();
    }
};

}  // namespace

TEST_F(CoreTest, OneFrameRunsItsStagesInOrder) {
    // Hooks outlive Engine::reset, so they are held in ScopedHook objects that go out of scope
    // with the test.
    std::vector<ScopedHook> hooks;
    hooks.emplace_back(FrameStage::BeginFrame, [] { record("hook.begin"); });
    hooks.emplace_back(FrameStage::AfterFixedUpdate, [] { record("hook.physics"); });
    hooks.emplace_back(FrameStage::Animation, [] { record("hook.animation"); });
    hooks.emplace_back(FrameStage::Render, [] { record("hook.render"); });
    hooks.emplace_back(FrameStage::EndFrame, [] { record("hook.end"); });
    GameObject::create("S").addComponent<Stages>();
    Engine::runFrame(0.02f);  // the start frame: routines begin waiting
    take();

    GameObject& d = GameObject::create("D");
    d.addComponent<Doomed>();
    destroy(d);
    MainThread::post([] { record("mainThread"); });
    Engine::runFrame(0.02f);  // exactly one fixed step
    // Posted work runs after the begin hook and before the fixed step. The fixed-step routine
    // resumes after the physics hook, and D, though destroy was called before the frame began,
    // lives until the end-of-frame routine has run.
    EXPECT_EQ(take(), (Events{"hook.begin", "mainThread", "fixedUpdate", "hook.physics", "routine.fixed", "update",
                              "routine.frame", "hook.animation", "lateUpdate", "hook.render", "routine.endOfFrame",
                              "destroyed", "hook.end"}));
}

TEST_F(CoreTest, FixedStepsFollowScaledTime) {
    struct Case {
        const char* name;
        float timeScale;
        float dt;
        int frames;
        int steps;
    };
    // The step count is the scaled time divided by 0.02. At scale 3, four frames of 0.02 s give
    // 0.24 s, so 12 steps; the long frame is cut to 0.333 s, which holds 16 whole steps.
    const Case cases[] = {
        {"one step per 0.02 s frame", 1, 0.02f, 5, 5},
        {"steps accumulate over short frames", 1, 0.01f, 6, 3},
        {"time scale 3", 3, 0.02f, 4, 12},
        {"time scale 0: no fixed step", 0, 0.02f, 10, 0},
        {"a long frame is clamped to 1/3 s", 1, 2.0f, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        auto* f = GameObject::create("F").addComponent<FixedCounter>();
        Time::setTimeScale(c.timeScale);
        Engine::runFrames(c.frames, c.dt);
        EXPECT_EQ(f->steps, c.steps);
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(f->seenDelta, 0.02f);
            EXPECT_TRUE(f->inFixed);
        }
    }
}

TEST_F(CoreTest, ClocksScaleClampAndCount) {
    struct Ticker : Component {
        int updates = 0;
        void update() override { ++updates; }
    };
    auto* t = GameObject::create("T").addComponent<Ticker>();
    Engine::runFrame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    Time::setTimeScale(0);
    Engine::runFrame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::time(), 0.1f);  // the scaled clock stands still
    EXPECT_EQ(t->updates, 2);             // update still runs
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-6f);
    Time::setTimeScale(2);
    Engine::runFrame(1.0f);  // clamped to 1/3 s before scaling
    EXPECT_NEAR(Time::deltaTime(), 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-6f);
    // The real-time clock takes the long frame without the clamp: 0.1 + 0.1 + 1.0 = 1.2.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.2f, 1e-6f);
    EXPECT_EQ(Time::frameCount(), 3);
    Time::setTimeScale(-1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::setFixedDeltaTime(0);
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_TRUE(logged("fixedDeltaTime must be positive"));
    Time::setTargetFrameRate(60);
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

TEST_F(CoreTest, RunSecondsRunsWholeFrames) {
    Engine::runSeconds(1.0f, 0.1f);
    EXPECT_EQ(Time::frameCount(), 10);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
}

TEST_F(CoreTest, HooksCanBeRemovedAndSurviveReset) {
    int calls = 0;
    HookId id = Engine::addHook(FrameStage::Render, [&] { ++calls; });
    Engine::runFrame(0.01f);
    Engine::reset();
    Engine::runFrame(0.01f);
    EXPECT_EQ(calls, 2);
    // Reset did not drop the hook, so it must be removed by id before the local calls, which it
    // captures by reference, goes away.
    EXPECT_TRUE(Engine::removeHook(id));
    EXPECT_FALSE(Engine::removeHook(id));
    Engine::runFrame(0.01f);
    EXPECT_EQ(calls, 2);
}

TEST_F(CoreTest, RunFrameIsNotReentrant) {
    // The nested call is logged and returns without running a frame; if it ran one, this same hook
    // would call runFrame again without end.
    ScopedHook h(FrameStage::BeginFrame, [] { Engine::runFrame(0.01f); });
    Engine::runFrame(0.01f);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_TRUE(logged("runFrame called from inside a frame"));
}

TEST_F(CoreTest, AHeadlessRunRepeatsExactlyAfterReset) {
    struct Wanderer : Component {
        std::vector<float> path;
        void fixedUpdate() override {
            transform().translate({Random::Range(-1.0f, 1.0f), 0, 0});
            path.push_back(transform().position().x);
        }
        Routine spawn() {
            while (true) {
                co_await waitSeconds(Random::Range(0.1f, 0.5f));
                // Negative multiples of 1000 mark the routine's entries among the positions, which
                // move by at most 1 per step and so stay within about 150 of zero.
                path.push_back(-1000.0f * Time::frameCount());
            }
        }
        void start() override { startRoutine(spawn()); }
    };
    // The path is returned as a copy, because the next reset destroys the component that owns it.
    auto run = [] {
        Engine::reset();
        auto* w = GameObject::create("W").addComponent<Wanderer>();
        Engine::runSeconds(3.0f);
        return w->path;
    };
    auto first = run();
    // A different seed here shows that reset restores the shared generator: if it did not, the
    // second path would differ.
    Random::shared().setSeed(12345);  // whatever happened in between
    EXPECT_EQ(run(), first);
    // Three seconds hold about 150 fixed steps, and waits of at most 0.5 s add several routine
    // entries.
    EXPECT_GT(first.size(), 150u);
}
