// The world serves queries from a tree of its own and gives Box2D fixtures only for shapes that can
// make a contact. Held here to what the world did when every shape was a Box2D fixture (the
// world's every-shape switch): the queries visit colliders in the very order Box2D's broad phase
// visits them, through moves by hand and by the solver, sleeping, pauses, rebuilt and removed
// shapes and body kinds switched; and contacts with dynamic bodies come as they did.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/physics2d/World2D.h"
#include "tests/engine/physics2d/Physics2DTestSupport.h"

using namespace p2test;

namespace {

using eng::detail::Collider2DState;
using eng::detail::shapesOverlap;
using eng::detail::triggerShapesOverlap;
using eng::detail::World2D;

std::vector<std::string> namesOf(const std::vector<const Collider2DState*>& states) {
    std::vector<std::string> out;
    for (const Collider2DState* s : states) out.push_back(s->owner->name());
    return out;
}

TEST_F(Physics2DTest, QueriesVisitCollidersInTheOrderOfBox2DsOwnBroadPhase) {
    World2D& world = World2D::get();
    world.setEveryShapeInBox2D(true);  // Box2D keeps its broad phase as it always did, to compare with
    std::mt19937 rng(2024);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto lanePos = [&] { return Vec3{uniform(-10, 10), uniform(-1, 1), 0}; };

    // No body here can make a Box2D contact (the dynamic ones carry triggers only, as thrown
    // stones do), so Box2D's tree moves only as the world moves it and by its solver.
    std::vector<Ref<GameObject>> objects;
    int made = 0;
    auto make = [&] {
        GameObject& go = GameObject::create("o" + std::to_string(made++));
        go.transform().setPosition(lanePos());
        switch (pick(8)) {
            case 0: go.addComponent<CircleCollider2D>()->radius = uniform(0.05f, 0.4f); break;
            case 1: {  // on a child, away from the object
                GameObject& child = GameObject::create(go.name() + "/part", &go.transform());
                child.transform().setLocalPosition(Vec3{uniform(-1, 1), uniform(0, 1), 0});
                child.addComponent<BoxCollider2D>()->size = {0.3f, 0.3f};
                break;
            }
            case 2: {  // a kinematic mover, moved by the solver
                go.addComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
                go.addComponent<BoxCollider2D>()->isTrigger = true;
                auto* rb = addBody(go, RigidbodyType2D::Kinematic);
                rb->setVelocity(Vec2{uniform(-4, 4), uniform(-1, 1)});
                break;
            }
            case 3: {  // a thrown trigger: dynamic, falling
                auto* c = go.addComponent<CircleCollider2D>();
                c->radius = 0.08f;
                c->isTrigger = true;
                auto* rb = addBody(go, RigidbodyType2D::Dynamic);
                rb->setVelocity(Vec2{uniform(-6, 6), uniform(0, 8)});
                break;
            }
            case 4: {  // a kinematic body standing still: falls asleep
                go.addComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
                addBody(go, RigidbodyType2D::Kinematic);
                break;
            }
            case 5: go.addComponent<BoxCollider2D>()->isTrigger = true; break;
            default: {  // a unit: a bare box, two now and then
                auto* c = go.addComponent<BoxCollider2D>();
                c->size = {0.3f, 0.46f};
                if (pick(4) == 0) go.addComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
            }
        }
        objects.emplace_back(&go);
    };
    for (int i = 0; i < 70; ++i) make();

    int compared = 0;
    for (int round = 0; round < 120; ++round) {
        for (int m = 0; m < 8; ++m) {
            GameObject* go = objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))].get();
            if (!go) continue;
            auto* rb = go->getComponent<Rigidbody2D>();
            switch (pick(10)) {
                case 0: destroyImmediate(go); break;
                case 1: go->setActive(!go->activeSelf()); break;
                case 2:
                    if (auto* c = go->getComponent<Collider2D>()) c->setEnabled(!c->enabled());
                    break;
                case 3:
                    if (auto* b = go->getComponent<BoxCollider2D>()) b->setSize(Vec2{uniform(0.1f, 1.5f), uniform(0.1f, 1.5f)});
                    break;
                case 4:
                    if (rb) rb->setSimulated(!rb->simulated());
                    break;
                case 5:  // kinematic and static, both ways; dynamic only for a trigger-only body
                    if (rb && rb->bodyType() != RigidbodyType2D::Dynamic)
                        rb->setBodyType(rb->bodyType() == RigidbodyType2D::Static ? RigidbodyType2D::Kinematic
                                                                                   : RigidbodyType2D::Static);
                    break;
                case 6: go->transform().setPosition(lanePos()); break;  // a jump across the lane
                case 7: make(); break;
                default: {  // a unit's walk
                    Vec3 p = go->transform().position();
                    go->transform().setPosition(Vec3{p.x + uniform(-0.08f, 0.08f), p.y, p.z});
                }
            }
        }
        for (int q = 0; q < 6; ++q) {
            const Vec3 c = lanePos();
            b2AABB box;
            box.lowerBound = b2Vec2(c.x - uniform(0.1f, 4), c.y - uniform(0.1f, 1));
            box.upperBound = b2Vec2(c.x + uniform(0.1f, 4), c.y + uniform(0.1f, 1));
            std::vector<const Collider2DState*> ours, box2d;
            world.listBoth(box, ours, box2d);
            ASSERT_EQ(namesOf(ours), namesOf(box2d)) << "round " << round << ", query " << q;
            compared += static_cast<int>(ours.size());
        }
        steps(1 + pick(2));
    }
    EXPECT_GT(compared, 500);  // the queries did find colliders to order
}

// The trigger pairs' quick answer for boxes along the axes and circles must be the exact test's,
// above all where shapes just touch, overlap by a hair or miss by one, far out along the lane too.
TEST(TriggerShapes, TheQuickTestAnswersAsTheExactOne) {
    std::mt19937 rng(77);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int overlapping = 0, cases = 0;
    for (int i = 0; i < 20000; ++i) {
        const float far = i % 3 == 0 ? 400.0f : 8.0f;
        b2PolygonShape boxA, boxB;
        b2CircleShape circleA, circleB;
        const b2Vec2 halfA(uniform(0.05f, 1), uniform(0.05f, 1)), halfB(uniform(0.05f, 1), uniform(0.05f, 1));
        boxA.SetAsBox(halfA.x, halfA.y, b2Vec2(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f)), 0);
        boxB.SetAsBox(halfB.x, halfB.y, b2Vec2(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f)), 0);
        circleA.m_radius = halfA.x;
        circleB.m_radius = halfB.x;
        const int kinds = i % 4;  // box-box, box-circle, circle-box, circle-circle
        const b2Shape& a = kinds < 2 ? static_cast<const b2Shape&>(boxA) : circleA;
        const b2Shape& b = kinds % 2 == 0 ? static_cast<const b2Shape&>(boxB) : circleB;
        b2Transform xa(b2Vec2(uniform(-far, far), uniform(-2, 2)), b2Rot(i % 50 == 0 ? 0.3f : 0.0f));
        b2Transform xb = xa;
        // Mostly right at the edge: B placed so that the shapes touch along x or y, then nudged.
        const float reach = (kinds < 2 ? halfA.x : circleA.m_radius) + (kinds % 2 == 0 ? halfB.x : circleB.m_radius);
        const float nudge = i % 5 == 0 ? uniform(-0.5f, 0.5f) : uniform(-3e-4f, 3e-4f) * static_cast<float>(1 + i % 7);
        xb.p = xa.p + b2Vec2(i % 2 ? reach + nudge : uniform(-0.3f, 0.3f), i % 2 ? uniform(-0.3f, 0.3f) : reach + nudge);
        const bool exact = shapesOverlap(a, xa, b, xb);
        ASSERT_EQ(triggerShapesOverlap(a, xa, b, xb), exact) << "case " << i;
        overlapping += exact;
        ++cases;
    }
    EXPECT_GT(overlapping, cases / 5);
    EXPECT_LT(overlapping, cases * 4 / 5);
}

// Writes "<object>:<event>:<other>" for each contact callback.
std::vector<std::string>& contactLog() {
    static std::vector<std::string> log;
    return log;
}

class ContactLog : public Component {
public:
    void onCollisionEnter2D(const Collision2D& c) override { note("enter", c); }
    void onCollisionStay2D(const Collision2D& c) override { note("stay", c); }
    void onCollisionExit2D(const Collision2D& c) override { note("exit", c); }
    static void describe(TypeBuilder<ContactLog>&) {}

private:
    void note(const char* ev, const Collision2D& c) { contactLog().push_back(name() + ":" + ev + ":" + c.collider->name()); }
};

struct DebrisStep {
    std::vector<std::string> contacts;  // sorted
    std::vector<Vec2> pieces;
    bool solidsInBox2D = false;
};

// A small battle's end: units walked along the ground by their transforms, a trigger zone, and
// a base whose pieces turn dynamic, are thrown among the units, land and come to rest; one piece
// is made kinematic again, one destroyed, one paused, and at last all are made static.
std::vector<DebrisStep> playDebris(bool everyShapeInBox2D) {
    Engine::reset();
    registerPhysics2DTypes();
    World2D::get().setEveryShapeInBox2D(everyShapeInBox2D);
    contactLog().clear();
    box("ground", {0, -0.5f}, {40, 1}).addComponent<ContactLog>();
    box("zone", {2, 0.5f}, {1, 1}, std::nullopt, true);
    std::vector<GameObject*> units, pieces;
    for (int i = 0; i < 16; ++i) {
        GameObject& u = box("unit" + std::to_string(i), {-4.0f + 0.55f * static_cast<float>(i), 0.23f}, {0.3f, 0.46f});
        u.addComponent<ContactLog>();
        units.push_back(&u);
    }
    for (int i = 0; i < 6; ++i) {
        GameObject& p = box("piece" + std::to_string(i), {-1.0f + 0.5f * static_cast<float>(i), 1.5f}, {0.18f, 0.18f},
                            RigidbodyType2D::Kinematic);
        p.addComponent<ContactLog>();
        pieces.push_back(&p);
    }
    std::vector<DebrisStep> out;
    for (int step = 0; step < 160; ++step) {
        for (std::size_t i = 0; i < units.size() && step < 10; ++i) {  // the units walk, then stand
            Vec3 p = units[i]->transform().position();
            units[i]->transform().setPosition(Vec3{p.x + (i % 2 ? 0.02f : -0.015f), p.y, p.z});
        }
        if (step == 10)
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                auto* rb = pieces[i]->getComponent<Rigidbody2D>();
                rb->setBodyType(RigidbodyType2D::Dynamic);
                rb->setVelocity(Vec2{(static_cast<float>(i) - 2.5f) * 1.5f, 2.0f});
            }
        if (step == 70) pieces[1]->getComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
        if (step == 80) destroyImmediate(pieces[2]);
        if (step == 90) pieces[3]->getComponent<Rigidbody2D>()->setSimulated(false);
        if (step == 110) pieces[3]->getComponent<Rigidbody2D>()->setSimulated(true);
        if (step == 130)
            for (GameObject* p : pieces)
                if (p != pieces[2]) p->getComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Static);
        contactLog().clear();
        Engine::runFrames(1, kStep);
        DebrisStep s;
        s.contacts = contactLog();
        std::sort(s.contacts.begin(), s.contacts.end());
        for (GameObject* p : pieces)
            if (p != pieces[2] || step < 80) s.pieces.push_back(pos2(*p));
        s.solidsInBox2D = World2D::get().solidsInBox2D();
        out.push_back(std::move(s));
    }
    return out;
}

// Box2D orients a new contact by its own proxy numbers, which differ once it holds fewer
// fixtures, and its solver then sums in another order: the same contacts come, in the same
// steps, with the bodies where they were to within float rounding.
TEST_F(Physics2DTest, ContactsWithDynamicBodiesComeAsWhenEveryShapeWasInBox2D) {
    const std::vector<DebrisStep> before = playDebris(true);
    const std::vector<DebrisStep> now = playDebris(false);
    ASSERT_EQ(now.size(), before.size());
    int unitContacts = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        ASSERT_EQ(now[i].contacts, before[i].contacts);
        ASSERT_EQ(now[i].pieces.size(), before[i].pieces.size());
        for (std::size_t k = 0; k < now[i].pieces.size(); ++k) {
            EXPECT_NEAR(now[i].pieces[k].x, before[i].pieces[k].x, 1e-3f);
            EXPECT_NEAR(now[i].pieces[k].y, before[i].pieces[k].y, 1e-3f);
        }
        for (const std::string& l : now[i].contacts)
            if (l.rfind("unit", 0) == 0 && l.find(":enter:piece") != std::string::npos) ++unitContacts;
    }
    EXPECT_GT(unitContacts, 0);  // the pieces did land among the units
    // Box2D held the static shapes only while a dynamic body had a solid shape.
    EXPECT_FALSE(now[5].solidsInBox2D);
    EXPECT_TRUE(now[20].solidsInBox2D);
    EXPECT_FALSE(now.back().solidsInBox2D);
}

}  // namespace
