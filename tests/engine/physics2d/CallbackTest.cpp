// Contact and trigger callbacks: delivered after the step to both objects, triggers tracked whatever
// the body kinds, destruction during a callback, exceptions, the collision matrix.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>

#include "engine/base/Log.h"
#include "tests/engine/physics2d/Physics2DTestSupport.h"

using namespace p2test;

namespace {

// One list shared by every Recorder, in the order the callbacks ran. It outlives a single test, so
// it has to be emptied before it is used again.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}
// Hands over a copy and empties the journal, so each check sees just the lines written since the
// previous take(). Call it once and keep the result when several checks need the same lines.
std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
}

// Writes "<object>:<event>:<other>" for every contact and trigger callback, and runs `action` first.
class Recorder : public Component {
public:
    // Optional. Both helpers below write the journal line before they call it, so the line is
    // there even when the action throws or destroys an object.
    std::function<void(Recorder&, const std::string& event, Collider2D& other)> action;
    Collision2D lastCollision;
    // Filled by collision callbacks only. The body position keeps its initial value when the
    // receiving object has no Rigidbody2D of its own.
    Vec2 ownPositionAtCallback, bodyPositionAtCallback;

    void onCollisionEnter2D(const Collision2D& c) override { collision("enter", c); }
    void onCollisionStay2D(const Collision2D& c) override { collision("stay", c); }
    void onCollisionExit2D(const Collision2D& c) override { collision("exit", c); }
    void onTriggerEnter2D(Collider2D& other) override { trigger("tenter", other); }
    void onTriggerStay2D(Collider2D& other) override { trigger("tstay", other); }
    void onTriggerExit2D(Collider2D& other) override { trigger("texit", other); }
    static void describe(TypeBuilder<Recorder>&) {}

private:
    void collision(const std::string& ev, const Collision2D& c) {
        // Kept as a member so that a test can look at the contact details after the step has
        // returned.
        lastCollision = c;
        ownPositionAtCallback = pos2(gameObject());
        if (auto* rb = getComponent<Rigidbody2D>()) bodyPositionAtCallback = rb->position();
        journal().push_back(name() + ":" + ev + ":" + c.collider->name());
        // Last on purpose: the action may destroy this very object, as the bomb's does, and no
        // member is used after it returns.
        if (action) action(*this, ev, *c.collider);
    }
    void trigger(const std::string& ev, Collider2D& other) {
        journal().push_back(name() + ":" + ev + ":" + other.name());
        if (action) action(*this, ev, other);
    }
};

class Callbacks : public Physics2DTest {
protected:
    // The base class resets the engine first, and the journal and log are cleared after that, so
    // nothing written during the reset or by an earlier test reaches this one.
    void SetUp() override {
        Physics2DTest::SetUp();
        journal().clear();
        Log::clear();
    }
};

using Lines = std::vector<std::string>;

// Takes a copy and sorts it, for checks where it doesn't matter which of the two objects was told
// first.
Lines sortedLines(Lines l) {
    std::sort(l.begin(), l.end());
    return l;
}

// Keeps the lines that begin with `prefix`: rfind from position 0 can match nowhere else. So
// "stone:" selects what the stone received, and "ground:enter:stone" is left out although it ends
// in the stone's name.
std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

TEST_F(Callbacks, ContactWithTheGroundArrivesAfterTheStepToBothObjects) {
    GameObject& ground = box("ground", {0, -0.5f}, {10, 1});
    auto* groundRec = ground.addComponent<Recorder>();
    // The ground's top is at y = 0 and the stone's bottom at 0.6 - 0.25 = 0.35, so the first steps
    // are free fall without any contact.
    GameObject& stone = circle("stone", {0, 0.6f}, 0.25f, RigidbodyType2D::Dynamic);
    auto* stoneRec = stone.addComponent<Recorder>();
    // The callback may change the world: it runs outside Box2D's step.
    stoneRec->action = [](Recorder& self, const std::string& ev, Collider2D& other) {
        // Limits the world changes below to the first touch of the ground; the stays and the exit
        // that follow leave the world alone.
        if (ev != "enter" || other.name() != "ground") return;
        GameObject& dust = box("dust", pos2(self.gameObject()) + Vec2{0, 1}, {0.2f, 0.2f}, RigidbodyType2D::Kinematic);
        dust.getComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Dynamic);
        dust.getComponent<Rigidbody2D>()->addForce({0, 10});
        destroyImmediate(&dust);
    };

    // One step at a time, so the journal is read right after the step that made the contact and
    // before any stay is added. The journal is only looked at here, not emptied. The limit of 100
    // steps is 2 seconds of simulated time.
    int stepsToTouch = 0;
    while (only(journal(), "stone:enter").empty() && stepsToTouch < 100) {
        steps(1);
        ++stepsToTouch;
    }
    // Fatal, because the checks below read a lastCollision that would never have been filled.
    ASSERT_LT(stepsToTouch, 100);
    EXPECT_EQ(sortedLines(take()), (Lines{"ground:enter:stone", "stone:enter:ground"}));

    // Delivered after the step: the stone's transform already holds the body's new position.
    EXPECT_EQ(stoneRec->ownPositionAtCallback, stoneRec->bodyPositionAtCallback);
    const Collision2D& c = stoneRec->lastCollision;
    // A Collision2D is seen from its receiver: collider, rigidbody and gameObject() belong to the
    // partner, while otherCollider and otherRigidbody are the receiver's own. The ground has no
    // Rigidbody2D, hence the null.
    EXPECT_EQ(c.gameObject(), &ground);
    EXPECT_EQ(c.otherCollider, stone.getComponent<Collider2D>());
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.otherRigidbody, stone.getComponent<Rigidbody2D>());
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.getContact(0).normal.y, 1, 1e-4f);  // pushes the stone up, away from the ground
    EXPECT_NEAR(c.getContact(0).point.y, 0, 0.02f);
    EXPECT_GT(c.relativeVelocity.y, 0);  // the ground comes up at the falling stone
    // The ground's copy mirrors the stone's: same contact, with the normal and the relative
    // velocity turned round.
    EXPECT_NEAR(groundRec->lastCollision.getContact(0).normal.y, -1, 1e-4f);
    EXPECT_LT(groundRec->lastCollision.relativeVelocity.y, 0);
    EXPECT_EQ(groundRec->lastCollision.collider, stone.getComponent<Collider2D>());

    steps(3);
    // One stay per step. The ground gets stays as well, which the prefix leaves out.
    EXPECT_EQ(only(take(), "stone:"), (Lines{"stone:stay:ground", "stone:stay:ground", "stone:stay:ground"}));
    const Collision2D& stay = stoneRec->lastCollision;  // a stay carries the same contact details
    EXPECT_EQ(stay.collider, ground.getComponent<Collider2D>());
    EXPECT_EQ(stay.otherRigidbody, stone.getComponent<Rigidbody2D>());
    ASSERT_GE(stay.contactCount(), 1);
    EXPECT_NEAR(stay.getContact(0).normal.y, 1, 1e-4f);
    EXPECT_NEAR(stay.getContact(0).point.y, 0, 0.02f);
    EXPECT_NEAR(groundRec->lastCollision.getContact(0).normal.y, -1, 1e-4f);

    // At y = 5 the stone's bottom is at 4.75, too high to fall back onto the ground during the
    // three steps checked below.
    stone.transform().setPosition({0, 5, 0});  // lifted away by code
    steps(1);
    EXPECT_EQ(sortedLines(take()), (Lines{"ground:exit:stone", "stone:exit:ground"}));
    steps(2);
    EXPECT_TRUE(take().empty());
    // Also covers the dust object, which was created, pushed and destroyed inside the callback.
    EXPECT_TRUE(Log::linesAtLeast(LogLevel::Error).empty());
}

TEST_F(Callbacks, TriggersEnterStayAndExitWhateverTheBodyKinds) {
    using K = std::optional<RigidbodyType2D>;
    struct Case {
        const char* what;
        // An empty value means no Rigidbody2D at all, which is not the same case as a body of the
        // Static kind.
        K zone, visitor;
        bool visitorIsTrigger;
    };
    const Case cases[] = {
        {"kinematic against kinematic", RigidbodyType2D::Kinematic, RigidbodyType2D::Kinematic, false},
        {"bare against kinematic", std::nullopt, RigidbodyType2D::Kinematic, false},
        {"kinematic against bare", RigidbodyType2D::Kinematic, std::nullopt, false},
        {"bare against bare (both moved by hand)", std::nullopt, std::nullopt, false},
        {"static body against kinematic", RigidbodyType2D::Static, RigidbodyType2D::Kinematic, false},
        {"dynamic against kinematic", RigidbodyType2D::Dynamic, RigidbodyType2D::Kinematic, false},
        {"two triggers", RigidbodyType2D::Kinematic, RigidbodyType2D::Kinematic, true},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so each case has to clear away the objects and lines
        // of the one before.
        Engine::reset();
        journal().clear();
        GameObject& zone = box("zone", {0, 0}, {1, 1}, c.zone, true);
        // Keeps the zone of the dynamic case from falling away from the visitor; for the other
        // kinds it makes no difference to the result.
        if (auto* rb = zone.getComponent<Rigidbody2D>()) rb->setGravityScale(0);
        zone.addComponent<Recorder>();
        // Its left edge is at 2.75 and the zone's right edge at 0.5, so the pair starts well apart
        // and the first two steps must stay silent.
        GameObject& visitor = circle("visitor", {3, 0}, 0.25f, c.visitor, c.visitorIsTrigger);
        visitor.addComponent<Recorder>();
        steps(2);
        EXPECT_TRUE(take().empty()) << c.what;

        visitor.transform().setPosition({0.6f, 0, 0});  // overlaps the zone's edge by 0.15
        steps(1);
        // Not sorted: the zone is expected before the visitor in every case and for all three
        // events.
        EXPECT_EQ(take(), (Lines{"zone:tenter:visitor", "visitor:tenter:zone"})) << c.what;
        steps(2);
        EXPECT_EQ(take(), (Lines{"zone:tstay:visitor", "visitor:tstay:zone", "zone:tstay:visitor",
                                 "visitor:tstay:zone"}))
            << c.what;
        // The zone's right edge goes to -0.5 while the visitor's left edge stays at 0.35. The exit
        // must come although the visitor itself never moved.
        zone.transform().setPosition({-1, 0, 0});  // the zone moves away by hand
        steps(1);
        EXPECT_EQ(take(), (Lines{"zone:texit:visitor", "visitor:texit:zone"})) << c.what;
        steps(2);
        EXPECT_TRUE(take().empty()) << c.what;
    }
}

// Events go to the components an object has when they are delivered: one added while a pair
// stays gets the stays from then on; once the only handler is destroyed, no stay is made for it.
TEST_F(Callbacks, HandlersAddedOrRemovedDuringAPairAreTheOnesCalled) {
    // A component with no handlers, so the visitor carries a component of the test's own and still
    // has nobody to tell.
    struct Inert : Component {
        static void describe(TypeBuilder<Inert>&) {}
    };
    GameObject& zone = box("zone", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic, true);
    GameObject& visitor = circle("visitor", {0.6f, 0}, 0.25f, RigidbodyType2D::Kinematic, false);
    visitor.addComponent<Inert>();
    steps(2);
    EXPECT_TRUE(take().empty());
    // The pair opened in the first step with nobody listening, so the newcomer gets a stay and no
    // late enter.
    auto* rec = visitor.addComponent<Recorder>();
    steps(1);
    EXPECT_EQ(take(), (Lines{"visitor:tstay:zone"}));
    auto* zoneRec = zone.addComponent<Recorder>();
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:tstay:visitor", "visitor:tstay:zone"}));
    destroyImmediate(rec);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:tstay:visitor"}));
    destroyImmediate(zoneRec);
    steps(2);
    EXPECT_TRUE(take().empty());
    // Counts a pair once per step, not once per callback: the three steps with a listener gave 3
    // although four stay lines were written. The first two and the last two steps added nothing.
    EXPECT_EQ(Physics2D::stepStats().triggerStays, 3u);  // none made while nobody listened
    // The pair was still tracked while nobody listened, so a handler that comes later is told of
    // its end.
    zone.addComponent<Recorder>();
    zone.transform().setPosition({-3, 0, 0});
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:texit:visitor"}));
}

TEST_F(Callbacks, ASweepingTriggerMovedInFixedUpdateMeetsEachUnitOnce) {
    // The wind: a bare trigger moved by code every step across three kinematic units.
    struct Sweep : Component {
        // One move of 0.1 per step. Wind and hero overlap while their centres are less than 0.25 +
        // 0.15 = 0.4 apart, a stretch of 0.8, so no hero can be stepped over.
        void fixedUpdate() override { transform().translate({-0.1f, 0, 0}, Space::World); }
        static void describe(TypeBuilder<Sweep>&) {}
    };
    GameObject& wind = box("wind", {2, 0}, {0.5f, 2}, std::nullopt, true);
    wind.addComponent<Sweep>();
    wind.addComponent<Recorder>();
    for (int i = 0; i < 3; ++i) box("hero" + std::to_string(i), {-static_cast<float>(i), 0}, {0.3f, 0.3f}, RigidbodyType2D::Kinematic);
    // 60 steps carry the wind from x = 2 to about -4, past the last hero at -2. A pair lost and
    // found again on the way would show up as a second enter.
    steps(60);
    EXPECT_EQ(only(take(), "wind:tenter"), (Lines{"wind:tenter:hero0", "wind:tenter:hero1", "wind:tenter:hero2"}));
}

TEST_F(Callbacks, CollidersOfOneBodyNeverPair) {
    for (bool withBody : {false, true}) {
        Engine::reset();
        journal().clear();
        std::optional<RigidbodyType2D> kind;
        if (withBody) kind = RigidbodyType2D::Kinematic;
        GameObject& unit = box("unit", {0, 0}, {1, 1}, kind, true);
        // Overlaps the box trigger on the same object. No "unit:tenter:unit" line may appear, with
        // or without a Rigidbody2D.
        unit.addComponent<CircleCollider2D>()->radius = 0.4f;
        unit.addComponent<Recorder>();
        // Spans x from 0.05 to 0.55, so it overlaps the unit's box in both rounds; whether they
        // pair depends only on whether they share a body.
        box("part", {0.3f, 0}, {0.5f, 0.5f}, std::nullopt, false, &unit.transform());
        steps(2);
        EXPECT_EQ(Physics2D::bodyCount(), withBody ? 1u : 2u);  // a bare child has its own static body
        // The bare child is another body: it pairs with the unit's trigger unless they share one.
        EXPECT_EQ(take(), withBody ? Lines{} : (Lines{"unit:tenter:part", "unit:tstay:part"})) << withBody;
    }
}

TEST_F(Callbacks, DisablingAColliderEndsItsPairs) {
    GameObject& zone = box("zone", {0, 0}, {2, 2}, RigidbodyType2D::Kinematic, true);
    zone.addComponent<Recorder>();
    GameObject& unit = box("unit", {0, 0}, {0.5f, 0.5f}, RigidbodyType2D::Kinematic);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:tenter:unit"}));
    // Neither object moves in this test. Switching the collider or the whole object off closes the
    // pair as if they had parted, and switching it on again opens a new pair with an enter, not a
    // stay.
    unit.getComponent<Collider2D>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:texit:unit"}));
    unit.getComponent<Collider2D>()->setEnabled(true);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:tenter:unit"}));
    unit.setActive(false);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:texit:unit"}));
}

TEST_F(Callbacks, EventsReachTheBodysObjectFromAChildCollider) {
    GameObject& unit = GameObject::create("unit");
    // The unit has a body but no collider, so any line it writes comes from the child's collider.
    addBody(unit, RigidbodyType2D::Kinematic);
    unit.addComponent<Recorder>();
    GameObject& hitbox = box("hitbox", {0, 0}, {0.5f, 0.5f}, std::nullopt, false, &unit.transform());
    hitbox.addComponent<Recorder>();
    auto* disabled = hitbox.addComponent<Recorder>();
    disabled->setEnabled(false);  // disabled components are told too
    box("zone", {0, 0}, {2, 2}, std::nullopt, true);
    steps(1);
    // The collider's own object is told first, once per Recorder, and then the object that holds
    // the body.
    EXPECT_EQ(take(), (Lines{"hitbox:tenter:zone", "hitbox:tenter:zone", "unit:tenter:zone"}));
}

TEST_F(Callbacks, DestroyingObjectsDuringCallbacksIsSafe) {
    // The wind destroys every hero it meets; the heroes' own callbacks for that pair never run.
    GameObject& wind = box("wind", {0, 0}, {4, 1}, RigidbodyType2D::Kinematic, true);
    wind.addComponent<Recorder>()->action = [](Recorder&, const std::string& ev, Collider2D& other) {
        if (ev == "tenter") destroyImmediate(&other.gameObject());
    };
    for (int i = 0; i < 3; ++i) {
        GameObject& hero = box("hero", {static_cast<float>(i) - 1, 0}, {0.3f, 0.3f}, RigidbodyType2D::Kinematic);
        hero.addComponent<Recorder>();
    }
    // A bomb that destroys itself on its first contact while touching two things in the same step.
    GameObject& bomb = box("bomb", {10, 0.4f}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic);
    bomb.addComponent<Recorder>()->action = [](Recorder& self, const std::string& ev, Collider2D&) {
        if (ev == "enter") destroyImmediate(&self.gameObject());
    };
    bomb.addComponent<Recorder>();  // a second receiver on the destroyed object
    box("ground", {9.5f, -0.5f}, {2, 1});
    box("ground", {10.5f, -0.5f}, {2, 1});
    // A bystander that no callback destroys; it must still exist at the end.
    GameObject* otherBomb = &box("later", {10, 3}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic);

    steps(40);
    Lines j = take();
    EXPECT_EQ(only(j, "wind:"), (Lines{"wind:tenter:hero", "wind:tenter:hero", "wind:tenter:hero"}));
    EXPECT_TRUE(only(j, "hero:").empty());
    // A single line: once the first Recorder has destroyed the bomb, neither its second Recorder
    // nor the contact with the other ground box may add one.
    EXPECT_EQ(only(j, "bomb:"), (Lines{"bomb:enter:ground"}));
    EXPECT_EQ(GameObject::find("hero"), nullptr);
    EXPECT_EQ(GameObject::find("bomb"), nullptr);
    EXPECT_TRUE(Ref<GameObject>(otherBomb));
    steps(5);
    EXPECT_TRUE(only(take(), "wind:").empty());  // the exits of destroyed partners are not delivered
}

TEST_F(Callbacks, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    GameObject& zone = box("zone", {0, 0}, {2, 2}, RigidbodyType2D::Kinematic, true);
    zone.addComponent<Recorder>()->action = [](Recorder&, const std::string&, Collider2D&) {
        throw std::runtime_error("boom");
    };
    zone.addComponent<Recorder>();
    box("unit", {0, 0}, {0.5f, 0.5f}, RigidbodyType2D::Kinematic).addComponent<Recorder>();
    steps(1);
    // The throwing Recorder has its line too, since it is journaled before the action runs. The
    // exception stops neither the second Recorder on the same object nor the partner's.
    EXPECT_EQ(take(), (Lines{"zone:tenter:unit", "zone:tenter:unit", "unit:tenter:zone"}));
    EXPECT_TRUE(Log::containsPart("onTriggerEnter2D: boom"));
}

TEST_F(Callbacks, TheCollisionMatrixAppliesToTriggers) {
    GameObject& zone = box("zone", {0, 0}, {2, 2}, RigidbodyType2D::Kinematic, true);
    zone.setLayer(8);
    zone.addComponent<Recorder>();
    GameObject& unit = box("unit", {0, 0}, {0.5f, 0.5f}, RigidbodyType2D::Kinematic);
    unit.setLayer(9);
    Physics2D::ignoreLayerCollision(8, 9);
    steps(2);
    EXPECT_TRUE(take().empty());
    // Nothing moves: the change of layer alone must open the pair in the next step.
    unit.setLayer(10);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone:tenter:unit"}));
}

// The pairs are kept from step to step rather than found anew; whatever moves, pauses, shrinks,
// switches trigger or leaves, the pairs that the events leave open must be exactly the boxes that
// overlap now. Boxes sit on a 0.25 grid with half sizes 0.15 or 0.3, so two boxes never just touch
// and overlapping is plain arithmetic.
TEST_F(Callbacks, TriggerPairsFollowTheShapesThroughMovesPausesResizesAndRemovals) {
    // A fixed seed, so a failing step comes up again when the test is rerun.
    std::mt19937 rng(99);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // x runs from -2 to 2 and y from -0.5 to 0.5, which gives 17 * 5 = 85 places for 24 boxes,
    // crowded enough for many overlaps.
    auto gridPos = [&] { return Vec2{0.25f * static_cast<float>(pick(17) - 8), 0.25f * static_cast<float>(pick(5) - 2)}; };
    Physics2D::ignoreLayerCollision(8, 9);
    struct Thing {
        GameObject* go;
        BoxCollider2D* c;
        // The test's own record of the collider's half size. It must change together with setSize,
        // or the expected pairs are worked out from the wrong shape.
        float half;
    };
    std::vector<Thing> things;
    for (int i = 0; i < 24; ++i) {
        const float half = pick(2) ? 0.15f : 0.3f;
        std::optional<RigidbodyType2D> body;
        if (pick(3) == 0) body = RigidbodyType2D::Kinematic;
        GameObject& go = box("o" + std::to_string(i), gridPos(), {2 * half, 2 * half}, body, pick(3) == 0);
        go.addComponent<Recorder>();
        things.push_back({&go, go.getComponent<BoxCollider2D>(), half});
    }
    using Pair = std::pair<std::string, std::string>;
    // Puts the two names in a fixed order, so "o3:tenter:o7" and "o7:tenter:o3" stand for the same
    // pair.
    auto pairOf = [](std::string a, std::string b) { return a < b ? Pair{a, b} : Pair{b, a}; };
    // Carried over from step to step and changed by enters and exits alone. Both partners report
    // each event, so the second insert or erase of a pair changes nothing.
    std::set<Pair> open;  // from the events
    for (int step = 0; step < 150; ++step) {
        for (int m = 0; m < 3; ++m) {
            Thing& t = things[static_cast<std::size_t>(pick(static_cast<int>(things.size())))];
            // Cases 4 and 5 both fall to the default, so about a third of the changes are moves.
            // The same box may be picked more than once before a step.
            switch (pick(6)) {
                case 0: t.c->setEnabled(!t.c->enabled()); break;
                // Layer 0 or one of 8 and 9. Only 8 against 9 is ignored, so a change here can
                // open or close pairs without any movement.
                case 1: t.go->setLayer(pick(3) == 0 ? 0 : 8 + pick(2)); break;
                case 2:
                    // The exact comparison works because half only ever holds one of these two
                    // literals.
                    t.half = t.half == 0.15f ? 0.3f : 0.15f;
                    t.c->setSize({2 * t.half, 2 * t.half});
                    break;
                case 3: t.c->setIsTrigger(!t.c->isTrigger); break;
                default: {
                    Vec2 p = gridPos();
                    t.go->transform().setPosition(Vec3{p.x, p.y, 0});
                }
            }
        }
        steps(1);  // most things stand still through most steps
        for (const std::string& line : take()) {
            // For "o3:tenter:o12" the colons are at 2 and 9, so the event is the 6 characters from
            // position 3. Stays and collision events are skipped.
            const std::size_t a = line.find(':'), b = line.find(':', a + 1);
            const std::string ev = line.substr(a + 1, b - a - 1);
            if (ev == "tenter") open.insert(pairOf(line.substr(0, a), line.substr(b + 1)));
            if (ev == "texit") open.erase(pairOf(line.substr(0, a), line.substr(b + 1)));
        }
        std::set<Pair> expected;
        for (std::size_t i = 0; i < things.size(); ++i)
            for (std::size_t j = i + 1; j < things.size(); ++j) {
                const Thing &p = things[i], &q = things[j];
                if (!p.c->enabled() || !q.c->enabled() || !(p.c->isTrigger || q.c->isTrigger)) continue;
                if (Physics2D::getIgnoreLayerCollision(p.go->layer(), q.go->layer())) continue;
                const Vec2 d = pos2(*p.go) - pos2(*q.go);
                // The sum is 0.3, 0.45 or 0.6, never a multiple of the 0.25 grid. Boxes 0.5 apart
                // overlap at a reach of 0.6 and are clear of each other at 0.45.
                const float reach = p.half + q.half;
                if (std::fabs(d.x) < reach && std::fabs(d.y) < reach) expected.insert(pairOf(p.go->name(), q.go->name()));
            }
        // Finds missed exits as well as missed enters. It is fatal because a wrong entry in `open`
        // would carry over and fail the later steps too.
        ASSERT_EQ(open, expected) << "after step " << step;
    }
}

}  // namespace
