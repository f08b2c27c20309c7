// Bodies: kinds and switching, gravity, mass and forces, velocity, colliders following transforms,
// compound bodies, scale, refused input.
#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/SceneManager.h"
#include "tests/engine/physics2d/Physics2DTestSupport.h"

using namespace p2test;

namespace {

// Falling from rest for n steps of kStep under Box2D's semi-implicit Euler: v_k = g k dt.
float fallDistance(int n, float g = 9.81f) { return g * kStep * kStep * n * (n + 1) / 2.0f; }

TEST_F(Physics2DTest, OnlyDynamicBodiesFallAndTheirTransformFollows) {
    struct Case {
        RigidbodyType2D type;
        bool falls;
    };
    for (Case c : {Case{RigidbodyType2D::Dynamic, true}, Case{RigidbodyType2D::Kinematic, false},
                   Case{RigidbodyType2D::Static, false}}) {
        // Each case starts with an empty world, so the box of the previous one cannot get in the
        // way.
        Engine::reset();
        GameObject& go = box("b", {3, 10}, {1, 1}, c.type);
        steps(50);
        // With steps of 0.02 s, 50 steps give 9.81 * 0.0004 * 1275 = about 5.003, so the dynamic
        // box ends near y = 4.997. The continuous formula would give 4.905 fallen, well outside
        // the tolerance.
        float expected = c.falls ? 10 - fallDistance(50) : 10;
        EXPECT_NEAR(go.transform().position().y, expected, 1e-3f) << static_cast<int>(c.type);
        EXPECT_NEAR(go.transform().position().x, 3, 1e-5f);
        // The body and the transform must agree after the steps, whichever of them a caller reads.
        EXPECT_NEAR(go.getComponent<Rigidbody2D>()->position().y, expected, 1e-3f);
    }
}

TEST_F(Physics2DTest, BodyKindSwitchesAtRunTime) {
    GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    auto* rb = go.getComponent<Rigidbody2D>();
    steps(10);
    EXPECT_FLOAT_EQ(go.transform().position().y, 0);

    rb->setBodyType(RigidbodyType2D::Dynamic);  // as debris does when it bursts
    steps(10);
    // The fall counts from the switch, not from creation: ten steps give 9.81 * 0.0004 * 55 =
    // about 0.216. The ten kinematic steps before it left no speed behind.
    EXPECT_NEAR(go.transform().position().y, -fallDistance(10), 1e-4f);
    EXPECT_LT(rb->velocity().y, 0);

    rb->setBodyType(RigidbodyType2D::Static);
    float y = go.transform().position().y;
    steps(10);
    EXPECT_FLOAT_EQ(go.transform().position().y, y);
    // Turning static clears the speed gained while falling, so a later switch back starts from
    // rest.
    EXPECT_EQ(rb->velocity(), Vec2{});

    // Clearing the kinematic flag makes the body dynamic even when it was static, not kinematic,
    // before.
    rb->setIsKinematic(false);
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
    // One step is enough to see it fall: 9.81 * 0.0004 is about 0.004.
    steps(1);
    EXPECT_LT(go.transform().position().y, y);
}

TEST_F(Physics2DTest, GravityScaleAndWorldGravity) {
    GameObject& a = box("a", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    GameObject& b = box("b", {5, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    b.getComponent<Rigidbody2D>()->setGravityScale(0);
    // Changed after both bodies were made, so it has to act on existing ones. Body a then falls 20
    // * 0.0004 * 55 = 0.44, while b, with scale 0, ignores it.
    Physics2D::setGravity({0, -20});
    steps(10);
    EXPECT_NEAR(a.transform().position().y, -fallDistance(10, 20), 1e-4f);
    EXPECT_FLOAT_EQ(b.transform().position().y, 0);
}

TEST_F(Physics2DTest, ForceActsForOneStepAndImpulseAtOnce) {
    struct Case {
        float mass;
        ForceMode2D mode;
        // Expected speed change per unit of push: kStep / mass for a force, 1 / mass for an
        // impulse. With f.x = 10 and mass 2 that is 0.1 for the force and 5 for the impulse.
        float dv;
    };
    const Vec2 f{10, 4};
    for (Case c : {Case{1, ForceMode2D::Force, kStep}, Case{2, ForceMode2D::Force, kStep / 2},
                   Case{2, ForceMode2D::Impulse, 0.5f}, Case{0.5f, ForceMode2D::Impulse, 2}}) {
        Engine::reset();
        GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
        auto* rb = go.getComponent<Rigidbody2D>();
        // Without gravity the y speed comes from the push alone and can be compared directly.
        rb->setGravityScale(0);
        rb->setMass(c.mass);
        rb->addForce(f, c.mode);
        // An impulse has to show in the velocity before any step has run.
        if (c.mode == ForceMode2D::Impulse) {
            EXPECT_NEAR(rb->velocity().x, f.x * c.dv, 1e-5f);
        }
        steps(1);
        EXPECT_NEAR(rb->velocity().x, f.x * c.dv, 1e-5f) << c.mass;
        EXPECT_NEAR(rb->velocity().y, f.y * c.dv, 1e-5f);
        steps(3);  // nothing more is added
        EXPECT_NEAR(rb->velocity().x, f.x * c.dv, 1e-5f);
        // Four steps in all, and the first one already moves at the new speed because velocity is
        // updated before position. The impulse on mass 2 gives 5 * 4 * 0.02 = 0.4.
        EXPECT_NEAR(go.transform().position().x, f.x * c.dv * 4 * kStep, 1e-5f);
    }
}

TEST_F(Physics2DTest, ForceAtAPointTurnsTheBodyUnlessRotationIsFrozen) {
    for (bool frozen : {false, true}) {
        Engine::reset();
        GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
        auto* rb = go.getComponent<Rigidbody2D>();
        rb->setGravityScale(0);
        // Drag would take a little off the spin and spoil the exact comparison below.
        rb->setAngularDrag(0);
        rb->setFreezeRotation(frozen);
        // Torque 1 * 10 about the centre; a 1 x 1 box of mass 1 has inertia 1/6.
        rb->addForceAtPosition({0, 10}, {1, 0});
        steps(1);
        // Torque times inverse inertia times step: 10 * 6 * 0.02 = 1.2 rad/s, or about 68.8
        // degrees per second, the unit that angularVelocity() uses.
        float omega = frozen ? 0 : 10 * 6 * kStep;  // rad/s after one step
        EXPECT_NEAR(rb->angularVelocity(), omega * kRad2Deg, 1e-2f) << frozen;
        // The push along y is the same in both cases: freezing the rotation discards the turn, not
        // the force.
        EXPECT_NEAR(rb->velocity().y, 10 * kStep, 1e-5f);
        float z = go.transform().eulerAngles().z;
        // The new spin already acts within the same step: 1.2 * 0.02 = 0.024 rad, about 1.4
        // degrees.
        EXPECT_NEAR(z, omega * kStep * kRad2Deg, 1e-3f);
    }
}

TEST_F(Physics2DTest, ForcesUseTheTransformAsMovedByCode) {
    GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    auto* rb = go.getComponent<Rigidbody2D>();
    rb->setGravityScale(0);
    // No step runs between this move and the force. If the force still used the body's old place
    // at x = 0, the arm would be 5 and the body would spin.
    go.transform().setPosition({5, 0, 0});
    rb->addForceAtPosition({0, 10}, {5, 0});  // through the centre where the body now is: no turn
    steps(1);
    EXPECT_NEAR(rb->angularVelocity(), 0, 1e-4f);
    // The moved position also survives the step, so the body took it over instead of writing its
    // old place back.
    EXPECT_NEAR(go.transform().position().x, 5, 1e-5f);
}

TEST_F(Physics2DTest, KinematicVelocityMovesItAndATeleportKeepsVelocity) {
    GameObject& k = box("k", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    auto* rb = k.getComponent<Rigidbody2D>();
    rb->setVelocity({1, 0});
    steps(10);
    // Ten steps of 0.02 s at speed 1 make 0.2; a kinematic body follows its velocity though
    // gravity does not pull it.
    EXPECT_NEAR(k.transform().position().x, 0.2f, 1e-5f);

    GameObject& d = box("d", {0, 20}, {1, 1}, RigidbodyType2D::Dynamic);
    auto* drb = d.getComponent<Rigidbody2D>();
    steps(5);
    Vec2 v = drb->velocity();
    // A jump by code changes the place only; the speed must not be worked out from the distance
    // jumped.
    d.transform().setPosition({-30, 40, 0});
    EXPECT_EQ(drb->velocity(), v);
    steps(1);
    EXPECT_NEAR(d.transform().position().x, -30, 1e-5f);
    // After five steps v.y is about -0.981. The next step first adds -0.196 and then moves the
    // body by -1.177 * 0.02, so it ends near y = 39.976.
    EXPECT_NEAR(d.transform().position().y, 40 + (v.y - 9.81f * kStep) * kStep, 1e-4f);
}

TEST_F(Physics2DTest, ValuesSetBeforeTheBodyExistsAreKept) {
    GameObject& go = GameObject::create("later");
    // Made inactive first, so that adding the components creates no body yet and the setters below
    // have to store their values.
    go.setActive(false);
    go.addComponent<BoxCollider2D>();
    auto* rb = go.addComponent<Rigidbody2D>();
    rb->setGravityScale(0);
    rb->setVelocity({2, 0});
    EXPECT_FALSE(rb->inWorld());
    go.setActive(true);
    ASSERT_TRUE(rb->inWorld());
    steps(5);
    // The stored velocity takes effect on activation: 2 * 5 * 0.02 = 0.2. That y stays 0 shows
    // that the gravity scale was kept as well.
    EXPECT_NEAR(go.transform().position().x, 2 * 5 * kStep, 1e-5f);
    EXPECT_FLOAT_EQ(go.transform().position().y, 0);
}

TEST_F(Physics2DTest, ChildCollidersJoinTheNearestBodyAndFallBackToAStaticOne) {
    GameObject& parent = GameObject::create("parent");
    GameObject& child = box("child", {2, 0}, {1, 1}, std::nullopt, false, &parent.transform());
    // The body arrives after the child's collider, which must then leave its static fallback and
    // join this one.
    auto* rb = addBody(parent, RigidbodyType2D::Dynamic);
    auto* col = child.getComponent<BoxCollider2D>();
    EXPECT_EQ(col->attachedRigidbody(), rb);
    // One body, not two: the static one that held the collider before is gone.
    EXPECT_EQ(Physics2D::bodyCount(), 1u);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 2, 1e-5f);  // the shapes place the centre of mass

    steps(10);
    EXPECT_NEAR(child.transform().position().y, -fallDistance(10), 1e-4f);
    EXPECT_EQ(Physics2D::overlapPoint({2, -fallDistance(10)}), col);

    // Removes the component only, and the objects stay. The collider then has no Rigidbody2D above
    // it, yet remains in the world and can still be found by queries.
    destroyImmediate(static_cast<Component*>(rb));
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    EXPECT_TRUE(col->inWorld());
    float y = child.transform().position().y;
    steps(5);
    // Held by a static body now, the child stops where it was, with nothing left of its falling
    // speed.
    EXPECT_FLOAT_EQ(child.transform().position().y, y);
    EXPECT_EQ(Physics2D::overlapPoint({2, y}), col);

    // Re-parented under another body, the collider moves over to it at the next sync.
    GameObject& carrier = box("carrier", {10, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    child.transform().setParent(&carrier.transform());
    // Applies the new parent without running a step, so the check sees the change of body and no
    // movement.
    Physics2D::syncTransforms();
    EXPECT_EQ(col->attachedRigidbody(), carrier.getComponent<Rigidbody2D>());
}

TEST_F(Physics2DTest, ShapesFollowScaleRotationAndMirroring) {
    struct Case {
        const char* what;
        Vec3 scale;
        float turnDeg;
        Vec2 offset;
        Vec2 size;
        // Expected world bounds: the lower left corner, then width and height.
        Rect bounds;
    };
    // The offset is scaled and turned along with the shape. For "wide", 0.5 * 2 puts the centre at
    // x = 1 with width 2, so it spans 0 to 2; for "mirrored", 1 * -1 puts it at -1, so it spans
    // -1.5 to -0.5; for "turned offset", (1, 0) turns into (0, 1), so y spans 0.5 to 1.5.
    const Case cases[] = {
        {"plain", {1, 1, 1}, 0, {0, 0}, {1, 1}, {-0.5f, -0.5f, 1, 1}},
        {"wide", {2, 1, 1}, 0, {0.5f, 0}, {1, 1}, {0, -0.5f, 2, 1}},
        {"mirrored", {-1, 1, 1}, 0, {1, 0}, {1, 1}, {-1.5f, -0.5f, 1, 1}},
        {"quarter turn", {1, 1, 1}, 90, {0, 0}, {2, 1}, {-0.5f, -1, 1, 2}},
        {"turned offset", {1, 1, 1}, 90, {1, 0}, {1, 1}, {-0.5f, 0.5f, 1, 1}},
    };
    for (const Case& c : cases) {
        Engine::reset();
        GameObject& parent = GameObject::create("parent");
        // Scale and turn are put on the parent, so the child's shape has to be built from the
        // combined transform, not its local one.
        parent.transform().setLocalScale(c.scale);
        parent.transform().setEulerAngles({0, 0, c.turnDeg});
        GameObject& go = box("b", {0, 0}, c.size, std::nullopt, false, &parent.transform());
        auto* col = go.getComponent<BoxCollider2D>();
        // Written straight to the field; bounds() has to take it into account without a step in
        // between.
        col->offset = c.offset;
        Rect r = col->bounds();
        EXPECT_NEAR(r.x, c.bounds.x, 1e-4f) << c.what;
        EXPECT_NEAR(r.y, c.bounds.y, 1e-4f) << c.what;
        EXPECT_NEAR(r.width, c.bounds.width, 1e-4f) << c.what;
        EXPECT_NEAR(r.height, c.bounds.height, 1e-4f) << c.what;
    }

    Engine::reset();
    GameObject& ball = circle("ball", {0, 0}, 0.5f);
    ball.transform().setLocalScale({1, 3, 1});
    // A circle stays a circle under uneven scale and takes the larger factor: 2 * 0.5 * 3 = 3
    // wide, though the x scale is 1.
    EXPECT_NEAR(ball.getComponent<CircleCollider2D>()->bounds().width, 3, 1e-4f);
    ball.transform().setLocalScale({0, 0, 1});
    // Scaled to nothing, the collider leaves the world; it comes back by itself when the scale
    // does.
    EXPECT_FALSE(ball.getComponent<CircleCollider2D>()->inWorld());
    ball.transform().setLocalScale({1, 1, 1});
    EXPECT_TRUE(ball.getComponent<CircleCollider2D>()->inWorld());
}

TEST_F(Physics2DTest, SkewedAndSquashedShapes) {
    // A turned box under a parent scaled unevenly becomes a parallelogram.
    GameObject& parent = GameObject::create("parent");
    parent.transform().setLocalScale({2, 1, 1});
    GameObject& go = box("b", {0, 0}, {1, 1}, std::nullopt, false, &parent.transform());
    go.transform().setLocalEulerAngles({0, 0, 45});
    auto* c = go.getComponent<BoxCollider2D>();
    EXPECT_TRUE(c->overlapPoint({1.0f, 0}));     // the long diagonal now reaches x = +-1.41
    // Undoing the parent's scale turns this point into (0.45, 0.6). The turned box covers |x| +
    // |y| up to 0.707, and 1.05 is beyond that; the point above becomes (0.5, 0) and is inside.
    EXPECT_FALSE(c->overlapPoint({0.9f, 0.6f}));  // outside the parallelogram, inside its bounds
    EXPECT_NEAR(c->bounds().width, 2 * std::sqrt(2.0f), 1e-3f);
    // Squashed to a sliver thinner than Box2D can hold: no shape, and no failure.
    parent.transform().setLocalScale({2, 0.001f, 1});
    EXPECT_FALSE(c->inWorld());
    parent.transform().setLocalScale({1e-4f, 1e-4f, 1});
    EXPECT_FALSE(c->inWorld());
    parent.transform().setLocalScale({2, 1, 1});
    // The shape returns with a usable scale, so the refusals above leave no lasting mark on the
    // collider.
    EXPECT_TRUE(c->inWorld());
}

TEST_F(Physics2DTest, DynamicBodyWithMirroredObjectKeepsItsMirroringWhileTurning) {
    GameObject& go = box("b", {0, 0}, {2, 1}, RigidbodyType2D::Dynamic);
    // A negative scale is not something a turning body can hold, so it has to stay on the
    // transform while the physics writes only place and angle back.
    go.transform().setLocalScale({-1, 1, 1});
    auto* rb = go.getComponent<Rigidbody2D>();
    rb->setGravityScale(0);
    rb->setAngularDrag(0);
    // In degrees per second: 50 steps of 0.02 s make one second, hence 90 degrees.
    rb->setAngularVelocity(90);
    steps(50);  // a quarter turn
    EXPECT_FLOAT_EQ(go.transform().localScale().x, -1);
    EXPECT_NEAR(rb->rotation(), 90, 0.1f);
    Rect r = go.getComponent<BoxCollider2D>()->bounds();  // the long side now lies along y
    EXPECT_NEAR(r.width, 1, 1e-2f);
    EXPECT_NEAR(r.height, 2, 1e-2f);
}

TEST_F(Physics2DTest, NotSimulatedBodiesTakeNoPart) {
    GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    auto* rb = go.getComponent<Rigidbody2D>();
    rb->setSimulated(false);
    steps(10);
    EXPECT_FLOAT_EQ(go.transform().position().y, 0);
    // Taken out of the simulation, the body is also hidden from queries, although its object is
    // still there.
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), nullptr);
    rb->setSimulated(true);
    // Queries find it again at once, before any step has run.
    EXPECT_NE(Physics2D::overlapPoint({0, 0}), nullptr);
    steps(1);
    EXPECT_LT(go.transform().position().y, 0);
}

TEST_F(Physics2DTest, FrozenPositionAxisStaysPut) {
    GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    auto* rb = go.getComponent<Rigidbody2D>();
    rb->setConstraints(RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation);
    rb->setVelocity({3, 0});
    // Applied one unit above the centre, this would both push along x and spin the body. Both are
    // frozen, as is the x speed set just before, so only the fall along y is left.
    rb->addForceAtPosition({5, 0}, {0, 1});
    steps(10);
    EXPECT_FLOAT_EQ(go.transform().position().x, 0);
    // The full distance of a free fall: freezing x must not slow the other axis.
    EXPECT_NEAR(go.transform().position().y, -fallDistance(10), 1e-4f);
    EXPECT_FLOAT_EQ(rb->angularVelocity(), 0);
    EXPECT_TRUE(hasFlag(rb->constraints(), RigidbodyConstraints2D::FreezeRotation));
}

TEST_F(Physics2DTest, NonFiniteAndNonPositiveValuesAreRefused) {
    GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    auto* rb = go.getComponent<Rigidbody2D>();
    // Unlike the mass of 1 that a new body has, 3 shows whether a refused value left the old one
    // in place or reset it.
    rb->setMass(3);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* what;
        // A plain function pointer; the lambdas in the table capture nothing and so convert to it.
        void (*apply)(Rigidbody2D&, float);
        float value;
    };
    const Case cases[] = {
        {"mass 0", [](Rigidbody2D& r, float v) { r.setMass(v); }, 0},
        {"mass < 0", [](Rigidbody2D& r, float v) { r.setMass(v); }, -1},
        {"mass nan", [](Rigidbody2D& r, float v) { r.setMass(v); }, nan},
        {"velocity nan", [](Rigidbody2D& r, float v) { r.setVelocity({v, 0}); }, nan},
        {"gravity scale inf", [](Rigidbody2D& r, float v) { r.setGravityScale(v); }, inf},
        {"force inf", [](Rigidbody2D& r, float v) { r.addForce({v, 0}); }, inf},
        {"force point nan", [](Rigidbody2D& r, float v) { r.addForceAtPosition({1, 0}, {v, 0}); }, nan},
        {"torque nan", [](Rigidbody2D& r, float v) { r.addTorque(v); }, nan},
    };
    for (const Case& c : cases) {
        Log::clear();
        c.apply(*rb, c.value);
        // Each refusal has to be reported at error level or above, and the log is cleared per case
        // so that an earlier line cannot stand in for it.
        EXPECT_FALSE(Log::linesAtLeast(LogLevel::Error).empty()) << c.what;
        EXPECT_FLOAT_EQ(rb->mass(), 3) << c.what;
        EXPECT_FLOAT_EQ(rb->gravityScale(), 1) << c.what;
    }
    // Steps let a bad value that had slipped in spread to the position, where the checks below
    // would see it.
    steps(5);
    Vec2 p = pos2(go);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Also shows that the force with the nan point was dropped whole: applied at the centre
    // instead, its x part of 1 would have moved the body.
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(rb->angularVelocity(), 0);

    // A transform moved to a non-finite or far-off place leaves the body where it was; a collider
    // offset that far has no shape.
    for (Vec3 p : {Vec3{nan, 0, 0}, Vec3{0, inf, 0}, Vec3{1e30f, 0, 0}}) {
        go.transform().setPosition(p);
        steps(1);
        EXPECT_TRUE(std::isfinite(rb->position().x));
        EXPECT_LT(std::fabs(rb->position().x), 1);
    }
    // The transform keeps the last bad place until it is set again, so it is put back before the
    // offset is tested alone.
    go.transform().setPosition({0, 0, 0});
    auto* c = go.getComponent<BoxCollider2D>();
    c->setOffset({-1e30f, 0});
    EXPECT_FALSE(c->inWorld());
    c->setOffset({0, 0});
    // A usable offset gives the shape back; the step that follows runs the world with it.
    EXPECT_TRUE(c->inWorld());
    steps(1);
}

TEST_F(Physics2DTest, SecondRigidbodyOnAnObjectIsRefused) {
    GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    Log::clear();
    auto* second = go.addComponent<Rigidbody2D>();
    // The component is still added and returned, but it gets no body of its own.
    EXPECT_FALSE(second->inWorld());
    EXPECT_TRUE(Log::containsPart("already has a Rigidbody2D"));
    EXPECT_EQ(Physics2D::bodyCount(), 1u);
    // The collider stays with the first body, so the refused component changes nothing for
    // existing shapes.
    EXPECT_EQ(go.getComponent<BoxCollider2D>()->attachedRigidbody(), go.getComponent<Rigidbody2D>());
}

TEST_F(Physics2DTest, SceneDataBuildsBodiesAndColliders) {
    auto r = SceneManager::loadSceneFromJson(R"({"objects": [
        {"name": "ground", "transform": {"position": [0, -1, 0]},
         "components": [{"type": "BoxCollider2D", "size": [20, 1]}]},
        {"name": "stone", "transform": {"position": [0, 3, 0]},
         "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 2, "gravityScale": 0.5},
                        {"type": "CircleCollider2D", "radius": 0.25, "isTrigger": true, "offset": [0, 0.5]}]}
    ]})");
    // Stops here with the loader's own message; the lookups below would otherwise fail without
    // saying why.
    ASSERT_TRUE(r.ok) << r.error;
    GameObject* stone = GameObject::find("stone");
    ASSERT_NE(stone, nullptr);
    auto* rb = stone->getComponent<Rigidbody2D>();
    auto* c = stone->getComponent<CircleCollider2D>();
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(rb->mass(), 2);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
    EXPECT_TRUE(c->isTrigger);
    // The offset puts the centre at 3 + 0.5 = 3.5 with radius 0.25, so the circle covers y from
    // 3.25 to 3.75 and the point is hit only if the offset was read. It also shows that point
    // queries report triggers.
    EXPECT_EQ(Physics2D::overlapPoint({0, 3.5f}), c);
    // The ground is 20 wide, so it reaches from x = -10 to 10; this point checks that the size was
    // read.
    EXPECT_EQ(Physics2D::overlapPoint({5, -1}), GameObject::find("ground")->getComponent<BoxCollider2D>());

    // A clone is a body of its own.
    GameObject* copy = instantiate(*stone, Vec3{4, 3, 0}, Quat{});
    // The clone is placed at (4, 3) and its circle sits 0.5 above that, so the offset was copied
    // along with the component.
    EXPECT_EQ(Physics2D::overlapPoint({4, 3.5f}), copy->getComponent<CircleCollider2D>());
    // The ground's static body, the stone and its clone.
    EXPECT_EQ(Physics2D::bodyCount(), 3u);
}

}  // namespace
