// Routines: waits, time scale, nesting, stopping, lifetime and frame release.
#include "CoreTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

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

// The scheduler against a plain model of it: routines of three owners started, stopped (by handle,
// by name, all), finished, and their owners destroyed (at once or at the end of the frame), from
// outside the frame and from routines while they run. Every frame the resumes, ends and stops
// must come in the model's order: resumes in start order (routines started during the phase
// waiting for the next frame), stops in start order, a routine stopped while it runs ending when
// it next waits. Bursts of many short routines make the scheduler drop its finished records
// between phases too.
namespace {

enum class Act : std::uint8_t { None, StopName, StopHandle, StopAll, DestroyOwner, StartOn };

struct Plan {
    int life = 0;  // resumes before it returns; 0: never returns
    Act act = Act::None;
    int actAt = 0;  // the resume on which it acts
    int slot = 0;   // the owner slot the act is aimed at
    char name = 'a';
    int target = 0;  // StopHandle: the routine to stop (through the slot's owner)
};

std::map<int, Plan>& plans() {
    static std::map<int, Plan> p;
    return p;
}
constexpr int kChildId = 100000;  // StartOn starts routine id + kChildId, planned with its parent
constexpr int kSlots = 3;

struct Side;
Side* side = nullptr;

class Tracked : public Component {
public:
    static inline int live = 0;
    struct Mark {
        int id;
        bool ended = false;
        explicit Mark(int i) : id(i) { ++live; }
        ~Mark() {
            --live;
            if (!ended) record("stop " + std::to_string(id));
        }
    };
    Routine run(int id);
};

// The engine side: owners in slots, each on its own object.
struct Side {
    struct Slot {
        int serial = 0;
        GameObject* obj = nullptr;
        Tracked* comp = nullptr;
    };
    Slot slots[kSlots];
    std::map<int, Tracked*> owners;  // by serial, while alive
    std::map<int, std::pair<int, RoutineHandle>> handles;  // routine id -> owner serial, handle
    int nextSerial = 1;

    void newOwner(int s) {
        int serial = nextSerial++;
        GameObject& g = GameObject::create("O" + std::to_string(serial));
        slots[s] = {serial, &g, g.addComponent<Tracked>()};
        owners[serial] = slots[s].comp;
    }
    void start(int s, int id) {
        Slot& o = slots[s];
        handles[id] = {o.serial, o.comp->startRoutine(o.comp->run(id), std::string(1, plans().at(id).name))};
    }
    void destroyNowAndReplace(int s) {
        owners.erase(slots[s].serial);
        destroyImmediate(slots[s].obj);
        newOwner(s);
    }
    void stopHandle(int s, int target) {
        auto it = handles.find(target);
        if (it != handles.end()) slots[s].comp->stopRoutine(it->second.second);
    }
    void act(int id, const Plan& p) {
        switch (p.act) {
            case Act::StopName: slots[p.slot].comp->stopRoutine(std::string_view(&p.name, 1)); break;
            case Act::StopHandle: stopHandle(p.slot, p.target); break;
            case Act::StopAll: slots[p.slot].comp->stopAllRoutines(); break;
            case Act::DestroyOwner: destroyNowAndReplace(p.slot); break;
            case Act::StartOn: start(p.slot, id + kChildId); break;
            case Act::None: break;
        }
    }
};

Routine Tracked::run(int id) {
    Mark mark(id);
    const Plan plan = plans().at(id);
    for (int n = 1;; ++n) {
        co_await nextFrame();
        record("resume " + std::to_string(id));
        if (n == plan.actAt) side->act(id, plan);
        if (plan.life && n >= plan.life) {
            mark.ended = true;
            record("end " + std::to_string(id));
            co_return;
        }
    }
}

// The model: what the scheduler is meant to do, written as plainly as possible.
struct Model {
    struct R {
        int id;
        int owner;  // serial
        char name;
        int resumes = 0;
        bool alive = true;
        bool stopRequested = false;
    };
    std::vector<R> rs;  // start order
    int slots[kSlots] = {};
    std::set<int> owners;  // alive, by serial
    int nextSerial = 1;
    int running = 0;  // the routine resumed now
    Events expected;

    void newOwner(int s) {
        slots[s] = nextSerial++;
        owners.insert(slots[s]);
    }
    void start(int s, int id) {
        if (owners.count(slots[s])) rs.push_back({id, slots[s], plans().at(id).name});
    }
    void stop(std::size_t i) {
        if (!rs[i].alive) return;
        if (rs[i].id == running) {
            rs[i].stopRequested = true;
            return;
        }
        rs[i].alive = false;
        expected.push_back("stop " + std::to_string(rs[i].id));
    }
    void stopOwned(int owner, const std::function<bool(const R&)>& which) {
        for (std::size_t i = 0; i < rs.size(); ++i)
            if (rs[i].owner == owner && which(rs[i])) stop(i);
    }
    void destroyOwner(int serial) {
        owners.erase(serial);
        stopOwned(serial, [](const R&) { return true; });
    }
    void stopHandle(int s, int target) {
        for (std::size_t i = 0; i < rs.size(); ++i)
            if (rs[i].id == target && rs[i].owner == slots[s]) stop(i);
    }
    void act(int id, const Plan& p) {
        switch (p.act) {
            case Act::StopName: stopOwned(slots[p.slot], [&](const R& r) { return r.name == p.name; }); break;
            case Act::StopHandle: stopHandle(p.slot, p.target); break;
            case Act::StopAll: stopOwned(slots[p.slot], [](const R&) { return true; }); break;
            case Act::DestroyOwner:
                destroyOwner(slots[p.slot]);
                newOwner(p.slot);
                break;
            case Act::StartOn: start(p.slot, id + kChildId); break;
            case Act::None: break;
        }
    }
    void phase() {
        const std::size_t n = rs.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!rs[i].alive) continue;
            const int id = rs[i].id;
            const Plan& p = plans().at(id);
            expected.push_back("resume " + std::to_string(id));
            const int resumes = ++rs[i].resumes;
            running = id;
            if (resumes == p.actAt) act(id, p);
            running = 0;
            if (p.life && resumes >= p.life) {
                rs[i].alive = false;
                expected.push_back("end " + std::to_string(id));
            } else if (rs[i].stopRequested) {
                rs[i].alive = false;
                expected.push_back("stop " + std::to_string(id));
            }
        }
    }
    std::size_t aliveCount() const {
        std::size_t n = 0;
        for (const R& r : rs) n += r.alive;
        return n;
    }
};

}  // namespace

TEST_F(CoreTest, StartsStopsAndEndsAcrossOwnersFollowTheModelsOrder) {
    plans().clear();
    Side engineSide;
    side = &engineSide;
    Model model;
    for (int s = 0; s < kSlots; ++s) {
        engineSide.newOwner(s);
        model.newOwner(s);
    }
    std::uint32_t seed = 12345;
    auto rnd = [&seed](std::uint32_t n) {  // a fixed sequence on every platform
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int nextId = 1;
    auto planned = [&](int life, char name) {
        const int id = nextId++;
        Plan p;
        p.life = life;
        p.name = name;
        if (rnd(4) == 0) {
            p.act = static_cast<Act>(1 + rnd(5));
            p.actAt = 1 + static_cast<int>(rnd(3));
            p.slot = static_cast<int>(rnd(kSlots));
            p.name = static_cast<char>('a' + rnd(3));
            p.target = 1 + static_cast<int>(rnd(static_cast<std::uint32_t>(id)));
            if (p.act == Act::StopName) p.name = name;  // sometimes stops its own kind, itself included
        }
        plans()[id] = p;
        plans()[id + kChildId] = Plan{2, Act::None, 0, 0, 'c', 0};
        return id;
    };
    auto both = [&](auto&& onEngine, auto&& onModel) {
        onEngine();
        onModel();
    };

    int compared = 0;
    for (int frame = 0; frame < 80; ++frame) {
        std::vector<int> doomed;  // owners destroyed at the end of this frame
        for (int op = 0; op < 8; ++op) {
            const int s = static_cast<int>(rnd(kSlots));
            const char name = static_cast<char>('a' + rnd(3));
            const std::uint32_t roll = rnd(100);
            if (roll < 45) {
                const int id = planned(static_cast<int>(rnd(5)), name);
                both([&] { engineSide.start(s, id); }, [&] { model.start(s, id); });
            } else if (roll < 58) {
                const int target = 1 + static_cast<int>(rnd(static_cast<std::uint32_t>(nextId - 1)));
                both([&] { engineSide.stopHandle(s, target); }, [&] { model.stopHandle(s, target); });
            } else if (roll < 70) {
                both([&] { engineSide.slots[s].comp->stopRoutine(std::string_view(&name, 1)); },
                     [&] { model.stopOwned(model.slots[s], [&](const Model::R& r) { return r.name == name; }); });
            } else if (roll < 76) {
                both([&] { engineSide.slots[s].comp->stopAllRoutines(); },
                     [&] { model.stopOwned(model.slots[s], [](const Model::R&) { return true; }); });
            } else if (roll < 81) {
                both([&] { engineSide.destroyNowAndReplace(s); },
                     [&] {
                         model.destroyOwner(model.slots[s]);
                         model.newOwner(s);
                     });
            } else if (roll < 85) {
                if (std::find(doomed.begin(), doomed.end(), model.slots[s]) == doomed.end()) {
                    doomed.push_back(model.slots[s]);
                    destroy(engineSide.slots[s].obj);
                }
            } else if (roll < 88) {
                // A burst: many short routines started and stopped by name between two phases.
                std::vector<int> ids;
                for (int k = 0; k < 90; ++k) ids.push_back(planned(0, 'z'));
                both([&] { for (int id : ids) engineSide.start(s, id); }, [&] { for (int id : ids) model.start(s, id); });
                both([&] { engineSide.slots[s].comp->stopRoutine(std::string_view("z")); },
                     [&] { model.stopOwned(model.slots[s], [](const Model::R& r) { return r.name == 'z'; }); });
            }
        }
        Engine::runFrame(0.01f);
        model.phase();
        for (int serial : doomed)
            if (model.owners.count(serial)) model.destroyOwner(serial);
        for (int serial : doomed) engineSide.owners.erase(serial);
        for (int s = 0; s < kSlots; ++s) {  // owners gone at the end of the frame are replaced
            if (!model.owners.count(model.slots[s])) model.newOwner(s);
            if (!engineSide.owners.count(engineSide.slots[s].serial)) engineSide.newOwner(s);
        }

        ASSERT_EQ(take(), model.expected) << "frame " << frame;
        compared += static_cast<int>(model.expected.size());
        model.expected.clear();
        EXPECT_EQ(Engine::routineCount(), model.aliveCount()) << "frame " << frame;
        EXPECT_EQ(static_cast<std::size_t>(Tracked::live), model.aliveCount()) << "frames are freed when stopped";
        for (const Model::R& r : model.rs) {
            auto owner = engineSide.owners.find(r.owner);
            if (owner == engineSide.owners.end()) continue;
            ASSERT_EQ(owner->second->isRoutineRunning(engineSide.handles.at(r.id).second), r.alive)
                << "routine " << r.id << ", frame " << frame;
        }
    }
    EXPECT_GT(compared, 1000);  // the script did reach the scheduler
    side = nullptr;
    plans().clear();
}
