// Activation, start deferral and destruction, per the engine rules.
#include "CoreTestSupport.h"

#include <algorithm>
#include <functional>

using namespace eng;
using coretest::CoreTest;
using coretest::Probe;
using coretest::take;
using Events = std::vector<std::string>;

namespace {

// Deactivates, disables or destroys on cue, to test callbacks that change the world under them.
class Saboteur : public Component {
public:
    // None records and changes nothing. The other values name the change and the callback that
    // makes it; a test sets act before that callback can run.
    enum class Act { None, DeactivateInAwake, DisableInAwake, DestroySelfInUpdate, DestroyOtherInUpdate };
    Act act = Act::None;
    Ref<GameObject> other;
    void awake() override {
        coretest::record(gameObject().name() + ".awake");
        // The event is recorded first, so awake shows in the log even when it switches the object
        // off.
        if (act == Act::DeactivateInAwake) gameObject().setActive(false);
        if (act == Act::DisableInAwake) setEnabled(false);
    }
    void onEnable() override { coretest::record(gameObject().name() + ".onEnable"); }
    void update() override {
        coretest::record(gameObject().name() + ".update");
        if (act == Act::DestroySelfInUpdate) destroyImmediate(&gameObject());
        if (act == Act::DestroyOtherInUpdate && other) destroyImmediate(other.get());
    }
};

// An empty handler is enough to make sendMessage find a receiver and return true.
class Pinged : public Component {
public:
    void ping() {}
    static void describe(TypeBuilder<Pinged>& t) { t.handler("ping", &Pinged::ping); }
};

class Thrower : public Component {
public:
    void update() override { throw std::runtime_error("boom"); }
};

// Adding a component to an active object wakes it at once. Tests that need to configure components
// first, or to see activation as one step, start from an object switched off here.
GameObject& inactiveObject(const std::string& name, Transform* parent = nullptr) {
    GameObject& g = GameObject::create(name, parent);
    g.setActive(false);
    return g;
}

}  // namespace

TEST_F(CoreTest, ActivationRunsAwakeThenOnEnableInsideTheCall) {
    GameObject& p = inactiveObject("P");
    GameObject& c = GameObject::create("C", &p.transform());
    p.addComponent<Probe>();
    // Both Probes on P record under the name P, so the second P.awake below belongs to this one.
    auto* disabled = p.addComponent<Probe>();
    disabled->setEnabled(false);
    c.addComponent<Probe>();
    EXPECT_TRUE(take().empty());  // nothing runs while inactive

    p.setActive(true);
    // Per component awake then onEnable; a disabled one still wakes; parents before children.
    EXPECT_EQ(take(), (Events{"P.awake", "P.onEnable", "P.awake", "C.awake", "C.onEnable"}));

    // The disabled Probe got no onEnable, so it gets no onDisable either.
    p.setActive(false);
    EXPECT_EQ(take(), (Events{"P.onDisable", "C.onDisable"}));
    p.setActive(true);  // awake runs once only
    EXPECT_EQ(take(), (Events{"P.onEnable", "C.onEnable"}));

    disabled->setEnabled(true);  // first enable: onEnable, start at the next pass
    EXPECT_EQ(take(), (Events{"P.onEnable"}));
}

TEST_F(CoreTest, AddComponentOnActiveObjectWakesAtOnce) {
    GameObject& g = GameObject::create("G");
    g.addComponent<Probe>();
    EXPECT_EQ(take(), (Events{"G.awake", "G.onEnable"}));
}

TEST_F(CoreTest, CallbacksThatChangeStateUnderTheEngine) {
    // Deactivating in awake: the object's later components do not wake; no onEnable.
    GameObject& g = inactiveObject("G");
    g.addComponent<Saboteur>()->act = Saboteur::Act::DeactivateInAwake;
    g.addComponent<Probe>();
    // Saboteur wakes first and switches G off from inside this call, which ends the pass before
    // the Probe wakes.
    g.setActive(true);
    EXPECT_EQ(take(), (Events{"G.awake"}));
    EXPECT_FALSE(g.activeInHierarchy());

    // Disabling itself in awake: no onEnable, no start.
    GameObject& h = inactiveObject("H");
    h.addComponent<Saboteur>()->act = Saboteur::Act::DisableInAwake;
    h.setActive(true);
    // A frame is run because an update on the disabled component would record H.update.
    Engine::runFrame(0.016f);
    EXPECT_EQ(take(), (Events{"H.awake"}));
}

// Runs a given action from onEnable / onDisable, to change activation from inside a change.
class Hook : public Component {
public:
    // Empty functions are skipped, so a test can arm one direction at a time and disarm it with
    // nullptr.
    std::function<void()> whenEnabled, whenDisabled;
    void onEnable() override {
        coretest::record(gameObject().name() + ".hook.onEnable");
        if (whenEnabled) whenEnabled();
    }
    void onDisable() override {
        coretest::record(gameObject().name() + ".hook.onDisable");
        if (whenDisabled) whenDisabled();
    }
};

TEST_F(CoreTest, ActivationChangedFromOnEnableAndOnDisableKeepsOrderAndHierarchy) {
    // P (hook, probe) with children C1, C2; O with child OC elsewhere, inactive.
    GameObject& p = inactiveObject("P");
    // Added before the Probe, so its callbacks run while the Probe on P and the children are still
    // waiting for theirs.
    auto* hook = p.addComponent<Hook>();
    p.addComponent<Probe>();
    GameObject& c1 = GameObject::create("C1", &p.transform());
    GameObject& c2 = GameObject::create("C2", &p.transform());
    GameObject& o = inactiveObject("O");
    GameObject& oc = GameObject::create("OC", &o.transform());
    for (GameObject* g : {&c1, &c2, &o, &oc}) g->addComponent<Probe>();
    take();

    // From P's onEnable: another subtree activates in full at once; a child of P that is already
    // marked active is switched off again and gets no callbacks.
    hook->whenEnabled = [&] {
        o.setActive(true);
        c2.setActive(false);
    };
    p.setActive(true);
    // The hook runs first, and O and its child finish inside it; then the pass over P goes on with
    // its Probe and C1. C2 was switched off before its turn, so it has not woken.
    EXPECT_EQ(take(), (Events{"P.hook.onEnable", "O.awake", "O.onEnable", "OC.awake", "OC.onEnable", "P.awake",
                              "P.onEnable", "C1.awake", "C1.onEnable"}));
    EXPECT_FALSE(c2.activeInHierarchy());

    // From P's onDisable: another subtree deactivates in full; a child switched on stays out of
    // the hierarchy (its parent already is); a component added to a child gets no callbacks and
    // the child's own component is disabled once.
    hook->whenEnabled = nullptr;
    hook->whenDisabled = [&] {
        o.setActive(false);
        // This sets C2's own flag, but P is already inactive, so C2 gets no callback until P is
        // activated again.
        c2.setActive(true);
        c1.addComponent<Probe>();
    };
    p.setActive(false);
    EXPECT_EQ(take(), (Events{"P.hook.onDisable", "O.onDisable", "OC.onDisable", "P.onDisable", "C1.onDisable"}));
    EXPECT_FALSE(c2.activeInHierarchy());
    EXPECT_FALSE(oc.activeInHierarchy());

    hook->whenDisabled = nullptr;
    p.setActive(true);
    // C1 now has two Probes: the old one has woken before and gets just onEnable, while the one
    // added during the deactivation wakes first. C2 wakes here for the first time.
    EXPECT_EQ(take(), (Events{"P.hook.onEnable", "P.onEnable", "C1.onEnable", "C1.awake", "C1.onEnable", "C2.awake",
                              "C2.onEnable"}));
}

TEST_F(CoreTest, LongComponentListsSwitchInOrderWhenOneObjectSwitchesAnotherFromItsCallbacks) {
    // Two childless objects with more components than a switch copies onto the stack; A's first
    // component switches B from its callbacks, so B's list is copied while A's is still in use.
    GameObject& a = inactiveObject("A");
    auto* hook = a.addComponent<Hook>();
    for (int i = 0; i < 9; ++i) a.addComponent<Probe>();
    GameObject& b = inactiveObject("B");
    for (int i = 0; i < 10; ++i) b.addComponent<Probe>();
    take();
    auto repeated = [](Events& out, const std::string& name, int n, bool enabling) {
        for (int i = 0; i < n; ++i) {
            if (enabling) out.push_back(name + ".awake");
            out.push_back(name + (enabling ? ".onEnable" : ".onDisable"));
        }
    };

    hook->whenEnabled = [&] { b.setActive(true); };
    a.setActive(true);
    Events on{"A.hook.onEnable"};
    repeated(on, "B", 10, true);
    repeated(on, "A", 9, true);
    EXPECT_EQ(take(), on);

    hook->whenDisabled = [&] { b.setActive(false); };
    a.setActive(false);
    Events off{"A.hook.onDisable"};
    repeated(off, "B", 10, false);
    repeated(off, "A", 9, false);
    EXPECT_EQ(take(), off);
    EXPECT_FALSE(b.activeInHierarchy());
}

TEST_F(CoreTest, LargeSubtreesSwitchParentsFirstAndSkipObjectsDestroyedOnTheWay) {
    // R with children A..E, each with one child (A1..E1): eleven objects, more than a change keeps
    // on the stack. B's onEnable destroys C1 (kept on the stack) and E (kept beyond it, with E1).
    GameObject& r = inactiveObject("R");
    r.addComponent<Probe>();
    std::vector<GameObject*> kids;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        GameObject& k = GameObject::create(name, &r.transform());
        GameObject& kk = GameObject::create(std::string(name) + "1", &k.transform());
        k.addComponent<Probe>();
        kk.addComponent<Probe>();
        kids.push_back(&k);
        kids.push_back(&kk);
    }
    auto* hook = kids[2]->addComponent<Hook>();  // on B, after its probe
    hook->whenEnabled = [&] {
        destroyImmediate(kids[5]);  // C1
        destroyImmediate(kids[8]);  // E
    };
    take();
    r.setActive(true);
    EXPECT_EQ(take(), (Events{"R.awake", "R.onEnable", "A.awake", "A.onEnable", "A1.awake", "A1.onEnable",
                              "B.awake", "B.onEnable", "B.hook.onEnable", "B1.awake", "B1.onEnable", "C.awake",
                              "C.onEnable", "D.awake", "D.onEnable", "D1.awake", "D1.onEnable"}));

    hook->whenEnabled = nullptr;
    r.setActive(false);
    EXPECT_EQ(take(), (Events{"R.onDisable", "A.onDisable", "A1.onDisable", "B.onDisable", "B.hook.onDisable",
                              "B1.onDisable", "C.onDisable", "D.onDisable", "D1.onDisable"}));
    for (GameObject* g : {kids[0], kids[1], kids[2], kids[3], kids[4], kids[6], kids[7]})
        EXPECT_FALSE(g->activeInHierarchy()) << g->name();
}

TEST_F(CoreTest, ObjectsAndComponentsDestroyedDuringActivationAreSkipped) {
    GameObject& p = inactiveObject("P");
    auto* hook = p.addComponent<Hook>();
    auto* later = p.addComponent<Probe>();
    GameObject& c1 = GameObject::create("C1", &p.transform());
    GameObject& c2 = GameObject::create("C2", &p.transform());
    c1.addComponent<Probe>();
    c2.addComponent<Probe>();
    // The Ref turns false when the object goes, so the test can ask about C1 without touching a
    // destroyed object.
    Ref<GameObject> r1 = c1;
    hook->whenEnabled = [&] {
        destroyImmediate(later);
        destroyImmediate(&c1);
    };
    take();
    p.setActive(true);
    // The Probe on P and the one on C1 were destroyed before they woke, so they leave no events,
    // not even onDestroy.
    EXPECT_EQ(take(), (Events{"P.hook.onEnable", "C2.awake", "C2.onEnable"}));
    EXPECT_FALSE(r1);

    // Destroying the object being deactivated from its own onDisable: the child, still enabled,
    // is disabled before it is destroyed.
    hook->whenDisabled = [&] { destroyImmediate(&p); };
    p.setActive(false);
    EXPECT_EQ(take(), (Events{"P.hook.onDisable", "C2.onDisable", "C2.onDestroy"}));
    Engine::runFrame(0.01f);
    EXPECT_EQ(Engine::objectCount(), 0u);
}

TEST_F(CoreTest, StartIsDeferredToTheFirstPassAndRunsOnlyWhenEnabled) {
    struct Case {
        const char* name;
        bool enabledAtFirst;
        int enableAfterFrames;  // -1: never
        Events expected;
    };
    // Two frames are run in each case. Enabling before the second one leaves room for a single
    // start and a single update.
    const Case cases[] = {
        {"enabled", true, -1, {"S.start", "S.update", "S.update"}},
        {"disabled then enabled", false, 1, {"S.start", "S.update"}},
        {"never enabled", false, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        GameObject& g = inactiveObject("S");
        auto* p = g.addComponent<Probe>();
        p->setEnabled(c.enabledAtFirst);
        g.setActive(true);
        // Drops the awake and onEnable events, along with the teardown callbacks that the reset
        // recorded for the previous case.
        take();
        for (int f = 0; f < 2; ++f) {
            if (f == c.enableAfterFrames) p->setEnabled(true);
            Engine::runFrame(0.01f);  // below the fixed step: no fixedUpdate
        }
        auto got = coretest::filtered("S.");
        // Leaves start and update; lateUpdate, and the onEnable from enabling inside the loop, are
        // not what this test compares.
        got.erase(std::remove_if(got.begin(), got.end(),
                                 [](const std::string& e) { return e != "S.start" && e != "S.update"; }),
                  got.end());
        EXPECT_EQ(got, c.expected);
        take();
    }
}

TEST_F(CoreTest, StartRunsBeforeTheFirstFixedUpdateWhenAStepIsOwed) {
    GameObject::create("F").addComponent<Probe>();
    take();
    // A frame of 0.02 s is exactly one fixed step, so the very first frame owes a step and start
    // has to come before it.
    Engine::runFrame(0.02f);
    EXPECT_EQ(take(), (Events{"F.start", "F.fixedUpdate", "F.update", "F.lateUpdate"}));
}

// A component destroyed while its start is queued never starts, and the others still do: destroyed
// before the start pass, or during it (after a start queued new components into the slots the pass
// took over).
TEST_F(CoreTest, AComponentDestroyedBeforeItsStartLeavesTheOthersQueued) {
    struct Starter : Component {
        std::function<void()> onStart;
        void start() override {
            coretest::record(gameObject().name() + ".start");
            if (auto f = std::move(onStart)) f();
        }
    };
    for (bool duringPass : {false, true}) {
        SCOPED_TRACE(duringPass ? "during the start pass" : "before it");
        Engine::reset();
        auto* a = GameObject::create("A").addComponent<Starter>();
        auto* b = GameObject::create("B").addComponent<Starter>();
        GameObject::create("C").addComponent<Starter>();
        auto spawnThenDestroyB = [b] {
            GameObject::create("D").addComponent<Starter>();
            GameObject::create("E").addComponent<Starter>();
            destroyImmediate(b);
        };
        if (duringPass)
            a->onStart = spawnThenDestroyB;
        else
            destroyImmediate(b);
        take();
        Engine::runFrame(0.01f);
        EXPECT_EQ(take(), duringPass ? (Events{"A.start", "C.start", "D.start", "E.start"}) : (Events{"A.start", "C.start"}));
    }
}

TEST_F(CoreTest, ObjectsCreatedDuringUpdateStartBeforeTheirFirstLateUpdate) {
    struct Spawner : Component {
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            GameObject::create("New").addComponent<Probe>();
        }
    };
    GameObject::create("Sp").addComponent<Spawner>();
    Engine::runFrame(0.005f);  // frames shorter than the fixed step: no fixedUpdate here
    // New appears during the update stage, too late for an update of its own in this frame, but it
    // is started before the lateUpdate stage. Its first update comes in the next frame.
    EXPECT_EQ(take(), (Events{"New.awake", "New.onEnable", "New.start", "New.lateUpdate"}));
    Engine::runFrame(0.005f);
    EXPECT_EQ(take(), (Events{"New.update", "New.lateUpdate"}));
}

TEST_F(CoreTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    struct Looper : Component {
        int ticks = 0;
        Routine loop() {
            while (true) {
                ++ticks;
                co_await nextFrame();
            }
        }
    };
    GameObject& g = GameObject::create("L");
    auto* l = g.addComponent<Looper>();
    // The body runs up to its first wait inside startRoutine, so ticks is already 1 and two frames
    // bring it to 3.
    auto h = l->startRoutine(l->loop());
    l->setEnabled(false);
    Engine::runFrames(2);
    EXPECT_EQ(l->ticks, 3);
    EXPECT_TRUE(l->isRoutineRunning(h));
    g.setActive(false);
    EXPECT_FALSE(l->isRoutineRunning(h));
    // Deactivation ended the routine for good; activating the object again does not resume it, so
    // ticks stays at 3.
    g.setActive(true);
    Engine::runFrames(2);
    EXPECT_EQ(l->ticks, 3);
    EXPECT_EQ(Engine::routineCount(), 0u);
}

TEST_F(CoreTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    struct Case {
        const char* name;
        float delay;
        float timeScale;
        int framesUntilGone;  // frames of 0.1 s after the destroy call; -1: still there after 10
    };
    // The delay runs on scaled time. With 0.1 s frames, 0.25 s is passed in the third frame; at
    // scale 2 the clock moves 0.2 s per frame and passes it in the second; at scale 0 the clock
    // stands still and the object stays.
    const Case cases[] = {
        {"no delay", 0, 1, 1},
        {"delay 0.25 s", 0.25f, 1, 3},
        {"delay at time scale 2", 0.25f, 2, 2},
        {"delay at time scale 0", 0.25f, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        GameObject& g = GameObject::create("D");
        g.setTag("victim");
        g.addComponent<Pinged>();
        Ref<GameObject> r = g;
        Time::setTimeScale(c.timeScale);
        destroy(g, c.delay);
        // Until then: usable, found, counted, messaged.
        EXPECT_EQ(GameObject::find("D"), &g);
        EXPECT_EQ(GameObject::findGameObjectsWithTag("victim").size(), 1u);
        EXPECT_EQ(Engine::objectCount(), 1u);
        EXPECT_TRUE(sendMessage(g, "ping", SendMessageOptions::DontRequireReceiver));
        int gone = -1;
        // Stops at the first frame after which the Ref is empty; gone stays -1 if the object
        // outlives ten frames.
        for (int f = 1; f <= 10 && gone < 0; ++f) {
            Engine::runFrame(0.1f);
            if (!r) gone = f;
        }
        EXPECT_EQ(gone, c.framesUntilGone);
    }
}

TEST_F(CoreTest, DestructionRunsOnDisableThenOnDestroyParentsFirst) {
    GameObject& p = GameObject::create("P");
    GameObject& c = GameObject::create("C", &p.transform());
    GameObject& gc = GameObject::create("GC", &c.transform());
    GameObject& sleeping = inactiveObject("Z", &p.transform());  // never active: no callbacks
    for (GameObject* g : {&p, &c, &gc, &sleeping}) g->addComponent<Probe>();
    take();
    destroy(p);
    Engine::runFrame(0.01f);
    auto ev = take();
    // The frame also records start and update events before the destruction, so the last six are
    // compared: two callbacks for each of the three active objects. The whole subtree is disabled
    // before the first onDestroy.
    Events tail(ev.end() - 6, ev.end());
    EXPECT_EQ(tail, (Events{"P.onDisable", "C.onDisable", "GC.onDisable", "P.onDestroy", "C.onDestroy", "GC.onDestroy"}));
    EXPECT_EQ(Engine::objectCount(), 0u);
}

TEST_F(CoreTest, DestroyComponentKeepsTheObject) {
    GameObject& g = GameObject::create("G");
    auto* p = g.addComponent<Probe>();
    Ref<Probe> r = p;
    take();
    destroy(p);
    // The destroy is still pending, so the component is found as before and goes through the
    // coming frame in full before it is disabled and destroyed.
    EXPECT_EQ(g.getComponent<Probe>(), p);
    Engine::runFrame(0.01f);
    EXPECT_FALSE(r);
    EXPECT_EQ(g.getComponent<Probe>(), nullptr);
    EXPECT_EQ(take(), (Events{"G.start", "G.update", "G.lateUpdate", "G.onDisable", "G.onDestroy"}));
}

TEST_F(CoreTest, DestroyImmediateIsSafeWhileTheEngineIteratesItsLists) {
    // Three updaters: the first destroys the second; the third destroys its own object.
    GameObject& a = GameObject::create("A");
    GameObject& b = GameObject::create("B");
    GameObject& c = GameObject::create("C");
    auto* sa = a.addComponent<Saboteur>();
    sa->act = Saboteur::Act::DestroyOtherInUpdate;
    sa->other = b;
    b.addComponent<Saboteur>();
    c.addComponent<Saboteur>()->act = Saboteur::Act::DestroySelfInUpdate;
    Ref<GameObject> rb = b, rc = c;
    take();
    Engine::runFrame(0.01f);
    // A destroys B before B's turn, so B.update is missing. C records its update before it
    // destroys its own object.
    EXPECT_EQ(take(), (Events{"A.update", "C.update"}));
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    // A is still set to destroy other, but that Ref is now empty and the check in update skips the
    // call.
    Engine::runFrame(0.01f);
    EXPECT_EQ(take(), (Events{"A.update"}));
}

TEST_F(CoreTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    GameObject& g = GameObject::create("T");
    // Thrower comes before the Probe on the same object, so T.update shows that one component's
    // exception does not stop the next.
    g.addComponent<Thrower>();
    g.addComponent<Probe>();
    take();
    Engine::runFrame(0.01f);
    EXPECT_TRUE(logged("boom"));
    EXPECT_EQ(coretest::filtered("T.update"), (Events{"T.update"}));
}

TEST_F(CoreTest, ApplicationFocusAndQuitReachActiveObjects) {
    GameObject::create("On").addComponent<Probe>();
    inactiveObject("Off").addComponent<Probe>();
    take();
    Engine::sendApplicationFocus(false);
    Engine::sendApplicationFocus(true);
    Engine::sendApplicationQuit();
    EXPECT_EQ(take(), (Events{"On.blur", "On.focus", "On.quit"}));
}

TEST_F(CoreTest, ResetDestroysEverythingWithCallbacksAndRestoresTime) {
    GameObject::create("A").addComponent<Probe>();
    GameObject& p = GameObject::create("P");
    p.addComponent<Probe>();
    // This does not keep P through a reset, as its onDestroy below shows.
    dontDestroyOnLoad(p);
    // Both values differ from the defaults, so the checks at the end show that reset restores 1
    // and 0.02.
    Time::setTimeScale(3);
    Time::setFixedDeltaTime(0.05f);
    Engine::runFrames(3);
    take();
    Engine::reset();
    auto ev = take();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "P.onDestroy"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "A.onDestroy"), ev.end());
    EXPECT_EQ(Engine::objectCount(), 0u);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
}
