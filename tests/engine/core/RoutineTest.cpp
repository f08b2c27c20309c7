// Routines: waits, time scale, nesting, stopping, lifetime and frame release.
#include "CoreTestSupport.h"

using namespace eng;
using coretest::CoreTest;
using coretest::record;
using coretest::take;
using Events = std::vector<std::string>;

namespace {

// Counts live routine frames: a local of this type lives in each routine's frame.
struct FrameGuard {
    static inline int live = 0;
    FrameGuard() { ++live; }
    ~FrameGuard() { --live; }
};

class Runner : public Component {
public:
    std::vector<int> resumedAtFrame;
    Routine waitOnce(Wait w) {
        FrameGuard g;
        co_await std::move(w);
        resumedAtFrame.push_back(Time::frameCount());
    }
    Routine ticking(float seconds) {
        FrameGuard g;
        while (true) {
            co_await waitSeconds(seconds);
            resumedAtFrame.push_back(Time::frameCount());
        }
    }
    Routine inner() {
        FrameGuard g;
        record("inner.begin");
        co_await nextFrame();
        record("inner.end");
    }
    Routine instant() {
        record("instant");
        co_return;
    }
    Routine outer() {
        FrameGuard g;
        record("outer.begin");
        co_await inner();
        record("outer.middle");
        co_await instant();  // ends without waiting: the parent carries on at once
        record("outer.end");
    }
    Routine failing() {
        FrameGuard g;
        co_await nextFrame();
        throw std::runtime_error("routine broke");
    }
    Routine selfStopping() {
        FrameGuard g;
        record("self.begin");
        stopAllRoutines();
        co_await nextFrame();
        record("self.never");
    }
};

}  // namespace

TEST_F(CoreTest, WaitsResumeInTheirPhase) {
    struct Case {
        const char* name;
        std::function<Wait()> wait;
        float timeScale;
        std::vector<int> frames;  // frames (of 0.1 s, after frame 1 in which it starts) at which it resumed
    };
    bool flag = false;
    const Case cases[] = {
        {"nextFrame", [] { return nextFrame(); }, 1, {2}},
        {"waitSeconds(0) still waits a frame", [] { return waitSeconds(0); }, 1, {2}},
        {"waitSeconds(0.25)", [] { return waitSeconds(0.25f); }, 1, {4}},
        {"waitSeconds at time scale 0 never ends", [] { return waitSeconds(0.25f); }, 0, {}},
        {"waitSeconds at time scale 3", [] { return waitSeconds(0.25f); }, 3, {2}},
        {"waitRealSeconds ignores time scale", [] { return waitRealSeconds(0.25f); }, 0, {4}},
        {"endOfFrame is this frame", [] { return endOfFrame(); }, 1, {1}},
        {"nextFixedStep at time scale 0 never comes", [] { return nextFixedStep(); }, 0, {}},
        {"until a condition", [&flag] { return until([&flag] { return flag; }); }, 1, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        flag = false;
        Time::setTimeScale(c.timeScale);
        auto* r = GameObject::create("R").addComponent<Runner>();
        ScopedHook start(FrameStage::BeginFrame, [&] {
            if (Time::frameCount() == 1) r->startRoutine(r->waitOnce(c.wait()));
            if (Time::frameCount() == 5) flag = true;
        });
        Engine::runFrames(6, 0.1f);
        EXPECT_EQ(r->resumedAtFrame, c.frames);
    }
    EXPECT_EQ(FrameGuard::live, 0);
}

TEST_F(CoreTest, RepeatingWaitsFollowScaledTime) {
    struct Case {
        float timeScale;
        int resumes;
    };
    // 3 s of 0.1 s frames and a 0.3 s tick: 10 ticks at scale 1; at scale 3 every frame carries 0.3 s
    // of scaled time, so one tick per frame (a wait resumes at most once a frame); none at scale 0.
    const Case cases[] = {{1, 10}, {3, 30}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        Engine::reset();
        auto* r = GameObject::create("R").addComponent<Runner>();
        Time::setTimeScale(c.timeScale);
        r->startRoutine(r->ticking(0.1f * 3));
        Engine::runFrames(30, 0.1f);
        EXPECT_EQ(static_cast<int>(r->resumedAtFrame.size()), c.resumes);
    }
}

TEST_F(CoreTest, NestedRoutinesRunInlineAndResumeTheirParent) {
    auto* r = GameObject::create("R").addComponent<Runner>();
    r->startRoutine(r->outer());
    EXPECT_EQ(take(), (Events{"outer.begin", "inner.begin"}));  // up to the first wait, inside the call
    Engine::runFrame(0.01f);  // same frame as the start: the wait is for the next one
    Engine::runFrame(0.01f);
    EXPECT_EQ(take(), (Events{"inner.end", "outer.middle", "instant", "outer.end"}));
    EXPECT_EQ(Engine::routineCount(), 0u);
    EXPECT_EQ(FrameGuard::live, 0);
}

TEST_F(CoreTest, StopByHandleByNameAndAll) {
    auto* r = GameObject::create("R").addComponent<Runner>();
    auto a = r->startRoutine(r->ticking(0.1f), "tick");
    auto b = r->startRoutine(r->ticking(0.1f), "tick");
    auto c = r->startRoutine(r->ticking(0.1f), "other");
    auto d = r->startRoutine(r->ticking(0.1f));
    EXPECT_EQ(FrameGuard::live, 4);
    r->stopRoutine(a);
    EXPECT_FALSE(r->isRoutineRunning(a));
    EXPECT_EQ(FrameGuard::live, 3);  // the frame is freed at once
    r->stopRoutine("tick");
    EXPECT_FALSE(r->isRoutineRunning(b));
    EXPECT_TRUE(r->isRoutineRunning(c));
    r->stopAllRoutines();
    EXPECT_FALSE(r->isRoutineRunning(c));
    EXPECT_FALSE(r->isRoutineRunning(d));
    EXPECT_EQ(FrameGuard::live, 0);

    // A routine stopping itself ends when it next waits.
    r->startRoutine(r->selfStopping());
    Engine::runFrames(2);
    EXPECT_EQ(take(), (Events{"self.begin"}));
    EXPECT_EQ(FrameGuard::live, 0);
}

TEST_F(CoreTest, RoutinesDieWithTheirObject) {
    GameObject& g = GameObject::create("R");
    auto* r = g.addComponent<Runner>();
    r->startRoutine(r->outer());
    r->startRoutine(r->ticking(1));
    EXPECT_EQ(FrameGuard::live, 3);
    destroy(g);
    Engine::runFrame(0.01f);
    EXPECT_EQ(FrameGuard::live, 0);
    EXPECT_EQ(Engine::routineCount(), 0u);

    // Starting on an inactive object is refused and the routine never runs.
    GameObject& h = GameObject::create("H");
    auto* q = h.addComponent<Runner>();
    h.setActive(false);
    take();
    EXPECT_FALSE(q->startRoutine(q->outer()));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(logged("is inactive"));
    EXPECT_EQ(FrameGuard::live, 0);
}

TEST_F(CoreTest, AnExceptionEndsOnlyThatRoutine) {
    auto* r = GameObject::create("R").addComponent<Runner>();
    r->startRoutine(r->failing(), "failing");
    auto t = r->startRoutine(r->ticking(0.1f));
    Engine::runFrames(3, 0.1f);
    EXPECT_TRUE(logged("routine broke"));
    EXPECT_TRUE(logged("\"failing\""));
    EXPECT_TRUE(r->isRoutineRunning(t));
    EXPECT_EQ(Engine::routineCount(), 1u);
}

TEST_F(CoreTest, AwaitingAnAsyncOperationResumesOnceItIsDone) {
    struct Waiter : Component {
        std::shared_ptr<AsyncOperation> op = std::make_shared<AsyncOperation>();
        int resumedAt = -1;
        Routine run() {
            co_await op;
            resumedAt = Time::frameCount();
        }
    };
    auto* w = GameObject::create("W").addComponent<Waiter>();
    w->startRoutine(w->run());
    Engine::runFrames(3);
    EXPECT_EQ(w->resumedAt, -1);
    w->op->complete();
    Engine::runFrame(0.016f);
    EXPECT_EQ(w->resumedAt, 4);
}
