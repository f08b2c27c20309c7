// Queries: exact overlap shapes, one result per collider, triggers, layer masks, casts in order,
// transforms and fields changed by code seen at once; the collision matrix and settings data.
#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "tests/engine/physics2d/Physics2DTestSupport.h"

using namespace p2test;

namespace {

// Builds small 2D scenes and compares what the physics queries return with results worked out by
// hand from the shapes. Hits are mostly reduced to collider names and put in alphabetical order by
// a by-value helper, since overlap results are checked as a set; casts are checked in the order
// they come. The query flags, the layer matrix and the settings are global state, so tests put a
// flag back after changing it, or reset the engine between scenes. Later tests move objects, write
// collider fields or swap layer rules, and then query with or without a step in between to pin
// down when each change becomes visible.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

using Names = std::vector<std::string>;

// The area is the unit square from (0, 0) to (1, 1). The corner circle's bounding box starts at
// 0.9, but its centre is about 0.566 from the corner (1, 1), more than its radius of 0.5, so only
// a test of the true shape leaves it out.
TEST_F(Physics2DTest, OverlapAreaTestsTheTrueShapeOncePerColliderTriggersIncluded) {
    circle("cornerCircle", {1.4f, 1.4f}, 0.5f);   // bounding box overlaps the area, shape does not
    circle("edgeCircle", {1.3f, 0.5f}, 0.5f);     // reaches in by 0.2
    GameObject& diamond = box("diamond", {1.6f, 1.6f});
    diamond.transform().setEulerAngles({0, 0, 45});  // bounding box overlaps, shape does not
    // The box reaches up to y = -0.2 + 0.25 = 0.05 and the circle added below to -0.2 + 0.3 = 0.1,
    // so both colliders enter the area and the object's name is expected twice.
    GameObject& twin = box("twin", {0.5f, -0.2f}, {0.5f, 0.5f});
    twin.addComponent<CircleCollider2D>()->radius = 0.3f;  // a second collider on the same object
    box("zone", {0.1f, 0.5f}, {0.4f, 0.4f}, std::nullopt, true);
    box("far", {5, 5});

    std::vector<Collider2D*> hits = Physics2D::overlapAreaAll({0, 1}, {1, 0});  // corners in any order
    EXPECT_EQ(sorted(names(hits)), (Names{"edgeCircle", "twin", "twin", "zone"}));
    ASSERT_EQ(hits.size(), 4u);
    // Sorting the pointers brings equal ones together, so finding no equal neighbours proves that
    // the two "twin" entries are different colliders and not one reported twice.
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(std::adjacent_find(hits.begin(), hits.end()), hits.end());  // the twin's two colliders

    // The flag is global, so it is set back before the single-result checks below.
    Physics2D::setQueriesHitTriggers(false);
    EXPECT_EQ(sorted(names(Physics2D::overlapAreaAll({0, 0}, {1, 1}))), (Names{"edgeCircle", "twin", "twin"}));
    Physics2D::setQueriesHitTriggers(true);

    EXPECT_EQ(Physics2D::overlapArea({2.5f, 2.5f}, {3, 3}), nullptr);
    EXPECT_NE(Physics2D::overlapArea({0, 0}, {1, 1}), nullptr);
}

// The wall covers x from -0.5 to 0.5 and y from -2 to 2; the ball covers x from 2 to 4 on the
// axis. The rows sit just inside or just outside these limits, so a small error in a shape test
// changes a result.
TEST_F(Physics2DTest, OverlapShapesAndPoints) {
    box("wall", {0, 0}, {1, 4});
    circle("ball", {3, 0}, 1);
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing. The
        // query runs in the loop below and not while the table is built.
        std::vector<Collider2D*> (*query)();
        Names expected;
    };
    // The thin box spans x from 0.45 to 2.05 and bites 0.05 into each shape; turned by 90 degrees
    // it spans only 1.15 to 1.35, inside the gap. The circle at (3.8, 0.8) is about 1.131 from the
    // ball's centre, just over 1 + 0.1. The point at (3.72, 0.72) is about 1.018 away, just over
    // the radius. The zero-size area lies exactly on the wall's face, so touching counts as
    // overlap.
    const Case cases[] = {
        {"thin box across both", [] { return Physics2D::overlapBoxAll({1.25f, 0}, {1.6f, 0.2f}, 0); }, {"ball", "wall"}},
        {"the same box turned upright", [] { return Physics2D::overlapBoxAll({1.25f, 0}, {1.6f, 0.2f}, 90); }, {}},
        {"box between", [] { return Physics2D::overlapBoxAll({1.25f, 1.9f}, {1.4f, 0.2f}, 0); }, {}},
        {"circle touching the ball", [] { return Physics2D::overlapCircleAll({3, 1.5f}, 0.6f); }, {"ball"}},
        {"circle at the ball's corner gap", [] { return Physics2D::overlapCircleAll({3.8f, 0.8f}, 0.1f); }, {}},
        {"point in the wall", [] { return Physics2D::overlapPointAll({0.4f, 1.9f}); }, {"wall"}},
        {"point outside the ball", [] { return Physics2D::overlapPointAll({3.72f, 0.72f}); }, {}},
        {"zero-size area on the edge", [] { return Physics2D::overlapAreaAll({0.5f, 0}, {0.5f, 0}); }, {"wall"}},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted(names(c.query())), c.expected) << c.what;
}

// All three boxes share one centre, so the mask alone decides which of them a query reports. A
// mask of 0 selects nothing; it does not mean "no filter".
TEST_F(Physics2DTest, LayerMasksSelectColliders) {
    box("default", {0, 0}).setLayer(0);
    box("ignored", {0, 0}).setLayer(2);  // "Ignore Raycast": left out by the default mask
    box("units", {0, 0}).setLayer(8);
    struct Case {
        std::int32_t mask;
        Names expected;
    };
    const Case cases[] = {
        {Physics2D::kDefaultRaycastLayers, {"default", "units"}},
        {Physics2D::kAllLayers, {"default", "ignored", "units"}},
        {1 << 8, {"units"}},
        {(1 << 2) | 1, {"default", "ignored"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(names(Physics2D::overlapPointAll({0, 0}, c.mask))), c.expected) << c.mask;
        // The ray runs along y = 0 from x = -5 to 5, through all the boxes, so it has to find as
        // many colliders as the point query with the same mask.
        EXPECT_EQ(static_cast<int>(Physics2D::raycastAll({-5, 0}, {1, 0}, 10, c.mask).size()),
                  static_cast<int>(c.expected.size()));
    }
    GameObject::find("units")->setLayer(9);  // a layer change is seen by the next query
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0}, 1 << 9)), (Names{"units"}));
}

// The objects are made in a different order from the expected one, so the order of the hits has to
// come from their distances. The trigger zone is part of the list because trigger hits are on.
TEST_F(Physics2DTest, CircleCastCollectsEveryHitInOrder) {
    // Straight up from the origin with radius 0.5.
    box("near", {0, 2}, {1, 1});                   // bottom face at 1.5: hit at 1.0
    // The circle's centre moves along x = 0, so the corner is 0.4 to the side. It touches when the
    // height left is sqrt(0.25 - 0.16) = 0.3, at a distance of 3.2.
    box("corner", {0.9f, 4}, {1, 1});              // only its corner (0.4, 3.5) is in the way
    circle("ball", {-0.6f, 7}, 0.5f);              // centre distance 1 when the cast is at 7 - 0.8
    box("beside", {2, 3}, {1, 1});                 // out of the way
    // Its left face is at 0.7 - 0.25 = 0.45, inside the circle's radius of 0.5, so the cast begins
    // in overlap and reports distance 0.
    box("start", {0.7f, 0}, {0.5f, 0.5f});         // touching the cast at its start
    box("faraway", {0, 5000}, {1, 1});             // reached by an unlimited cast
    box("zone", {0, 10}, {4, 1}, std::nullopt, true);

    // With no distance given the cast has no limit, which is how the box 5000 units up is still
    // found.
    std::vector<RaycastHit2D> hits = Physics2D::circleCastAll({0, 0}, 0.5f, {0, 1});
    Names order;
    for (auto& h : hits) order.push_back(h.collider->name());
    EXPECT_EQ(order, (Names{"start", "near", "corner", "ball", "zone", "faraway"}));
    // Stops the test here on a wrong count, because the code below indexes hits, order and
    // expected by the same position.
    ASSERT_EQ(hits.size(), 6u);

    const float cornerDist = 3.5f - std::sqrt(0.25f - 0.16f);
    // The ball and the cast circle touch when their centres are 0.5 + 0.5 = 1 apart. With 0.6 of
    // that sideways, 0.8 is left in height, which gives 6.2.
    const float ballDist = 7 - std::sqrt(1 - 0.36f);
    const float expected[] = {0, 1.0f, cornerDist, ballDist, 9.0f, 4999.0f};
    // The tolerance grows with the distance, as float precision does: about 0.0002 for the hit at
    // 1 and 0.5 for the one at 4999.
    for (std::size_t i = 0; i < hits.size(); ++i)
        EXPECT_NEAR(hits[i].distance, expected[i], 1e-4f * (1 + expected[i])) << order[i];

    EXPECT_EQ(hits[0].normal, (Vec2{0, -1}));  // already touching at the start: against the direction
    EXPECT_NEAR(hits[1].point.y, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[1].normal.y, -1, 1e-5f);
    // The centroid is the centre of the cast circle at the moment of the hit, one radius short of
    // the contact point at 1.5.
    EXPECT_NEAR(hits[1].centroid.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hits[2].point.x, 0.4f, 1e-4f);  // the corner itself
    EXPECT_NEAR(hits[2].point.y, 3.5f, 1e-4f);

    // A limited distance stops before the ball; the fraction is of that distance; the nearest
    // single hit is the start one.
    hits = Physics2D::circleCastAll({0, 0}, 0.5f, {0, 1}, 4);
    // The limit of 4 keeps the hits at 0, 1 and 3.2 and drops the ball at 6.2. The second hit's
    // fraction is 1 / 4.
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[1].fraction, 0.25f, 1e-4f);
    EXPECT_EQ(Physics2D::circleCast({0, 0}, 0.5f, {0, 1}).collider->name(), "start");

    // With the flag off, a collider that already overlaps the cast at its start is skipped, so the
    // first one really reached is returned.
    Physics2D::setQueriesStartInColliders(false);
    EXPECT_EQ(Physics2D::circleCast({0, 0}, 0.5f, {0, 1}).collider->name(), "near");
    Physics2D::setQueriesStartInColliders(true);

    // The fill form reuses the caller's vector.
    std::vector<RaycastHit2D> mine(10);
    // The vector comes in with ten entries and must leave with one: old contents are replaced, and
    // the return value is the number of hits. The cast goes downwards, where only the overlap at
    // the start is found.
    EXPECT_EQ(Physics2D::circleCastAll({0, 0}, 0.5f, {0, -1}, 3, mine), 1);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].collider->name(), "start");
}

// The tank spans x from 2 to 4 and y from -0.5 to 0.5, and the ball's nearest point is at x = 7.
// The expected distances and fractions follow from these faces.
TEST_F(Physics2DTest, RaysPointQueriesAndLinecasts) {
    GameObject& tank = box("tank", {3, 0}, {2, 1});
    circle("ball", {8, 0}, 1);

    RaycastHit2D h = Physics2D::raycast({0, 0}, {1, 0});
    ASSERT_TRUE(h);
    EXPECT_EQ(h.gameObject(), &tank);
    EXPECT_NEAR(h.distance, 2, 1e-5f);
    EXPECT_NEAR(h.point.x, 2, 1e-5f);
    EXPECT_NEAR(h.normal.x, -1, 1e-5f);

    // A ray with no direction is a point query (a tap on the tank).
    h = Physics2D::raycast({3.5f, 0.2f}, {0, 0});
    ASSERT_TRUE(h);
    EXPECT_EQ(h.collider->name(), "tank");
    EXPECT_EQ(h.distance, 0);
    // x = 5.5 lies in the gap between the tank and the ball, so the point query finds nothing and
    // the result converts to false.
    EXPECT_FALSE(Physics2D::raycast({5.5f, 0.2f}, {0, 0}));

    auto all = Physics2D::raycastAll({0, 0}, {1, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[1].distance, 7, 1e-4f);
    EXPECT_NEAR(all[1].normal.x, -1, 1e-4f);

    // The first line ends 0.1 short of the tank, and the second goes 0.5 into the ball. The third
    // is 4 long and meets the tank at 2, hence the fraction 0.5.
    EXPECT_FALSE(Physics2D::linecast({0, 0}, {1.9f, 0}));
    EXPECT_EQ(Physics2D::linecastAll({0, 0}, {7.5f, 0}).size(), 2u);
    EXPECT_NEAR(Physics2D::linecast({0, 0}, {4, 0}).fraction, 0.5f, 1e-5f);
    EXPECT_FALSE(Physics2D::raycast({0, 2}, {1, 0}));

    // Emptied first so that the count below covers just these two calls. A NaN origin and a
    // negative radius give an empty result and an error line instead of reaching the query.
    Log::clear();
    EXPECT_FALSE(Physics2D::raycast({NAN, 0}, {1, 0}));
    EXPECT_TRUE(Physics2D::circleCastAll({0, 0}, -1, {1, 0}).empty());
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Error).size(), 2u);
}

// After the first step no further step is run, so each move or turn has to reach the query by
// itself. In all the setups the collider's centre ends up 0.5 to the right of the object that is
// moved, through its offset or through its place under the parent, so one set of checks fits them
// all.
TEST_F(Physics2DTest, QueriesSeeTransformsMovedByCodeAtOnce) {
    enum class Setup { BareCollider, Kinematic, Dynamic, ChildOfKinematic, ChildOfPlainObject };
    for (Setup s : {Setup::BareCollider, Setup::Kinematic, Setup::Dynamic, Setup::ChildOfKinematic,
                    Setup::ChildOfPlainObject}) {
        // Clears the previous setup's objects, whose colliders could otherwise answer the queries
        // of this one.
        Engine::reset();
        GameObject* mover = nullptr;
        Collider2D* col = nullptr;
        if (s == Setup::ChildOfPlainObject) {  // moving the parent moves a collider it does not own
            GameObject& parent = GameObject::create("squad");
            GameObject& child = box("hitbox", {0.5f, 0}, {0.5f, 0.5f}, std::nullopt, false, &parent.transform());
            mover = &parent;
            col = child.getComponent<Collider2D>();
        } else if (s == Setup::ChildOfKinematic) {
            GameObject& parent = GameObject::create("unit");
            addBody(parent, RigidbodyType2D::Kinematic);
            GameObject& child = box("hitbox", {0.5f, 0}, {0.5f, 0.5f}, std::nullopt, false, &parent.transform());
            mover = &parent;
            col = child.getComponent<Collider2D>();
        } else {
            std::optional<RigidbodyType2D> kind;
            if (s == Setup::Kinematic) kind = RigidbodyType2D::Kinematic;
            if (s == Setup::Dynamic) kind = RigidbodyType2D::Dynamic;
            mover = &box("unit", {0, 0}, {0.5f, 0.5f}, kind);
            col = mover->getComponent<Collider2D>();
            // Written straight to the field, so it is the step below that brings it into the
            // world.
            col->offset = {0.5f, 0};
        }
        steps(1);
        const int label = static_cast<int>(s);
        // Read after the step, since a dynamic body may already have fallen a little.
        Vec3 start = mover->transform().position();
        EXPECT_EQ(Physics2D::overlapPoint({start.x + 0.5f, start.y}), col) << label;

        // Walk it left as the units do, querying right after each move.
        for (int i = 1; i <= 3; ++i) {
            mover->transform().setPosition(mover->transform().position() + Vec3{-1, 0, 0});
            Vec3 p = mover->transform().position();
            EXPECT_EQ(Physics2D::overlapPoint({p.x + 0.5f, p.y}), col) << label << " move " << i;
            // This is where the collider was before the move of 1 to the left. Finding it there
            // would mean that the query still used the old pose.
            EXPECT_EQ(Physics2D::overlapPoint({p.x + 1.5f, p.y}), nullptr) << label << " move " << i;
            EXPECT_TRUE(Physics2D::raycast({p.x + 0.5f, p.y + 5}, {0, -1}, 10)) << label;
        }
        // Turned by code: the offset turns with it.
        mover->transform().setEulerAngles({0, 0, 90});
        Vec3 p = mover->transform().position();
        // A turn of 90 degrees takes the offset (0.5, 0) to (0, 0.5), so the collider is now above
        // the object's position.
        EXPECT_EQ(Physics2D::overlapPoint({p.x, p.y + 0.5f}), col) << label;
    }
}

// The probe at x = 1.2 is outside the 1-wide box, which reaches 0.5, and inside the 3-wide one,
// which reaches 1.5. Whether it hits therefore shows which size and offset the world is using.
TEST_F(Physics2DTest, SetterChangesReachTheNextQueryAndFieldWritesTheNextStep) {
    GameObject& go = box("b", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    auto* c = go.getComponent<BoxCollider2D>();
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, 0}), nullptr);
    c->setSize({3, 1});
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, 0}), c);
    c->setOffset({0, 2});
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, 0}), nullptr);
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, 2}), c);
    c->setIsTrigger(true);
    Physics2D::setQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, 2}), nullptr);
    Physics2D::setQueriesHitTriggers(true);

    // Written directly (as data loading does): in the world after the next step or sync, and at
    // once for the collider's own calls.
    c->offset = {0, 0};
    // The world still holds the shape at offset (0, 2), while the collider's own call below
    // already works with the new field value.
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, 0}), nullptr);
    EXPECT_TRUE(c->overlapPoint({1.2f, 0}));
    c->offset = {0, -3};
    Physics2D::syncTransforms();
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, -3}), c);
    c->size = {1, 1};
    // The step carries the size written above into the world; the box again reaches only 0.5 to
    // the side.
    steps(1);
    EXPECT_EQ(Physics2D::overlapPoint({1.2f, -3}), nullptr);
    auto* ball = circle("ball", {5, 0}, 0.5f).getComponent<CircleCollider2D>();
    ball->setRadius(2);
    EXPECT_EQ(Physics2D::overlapPoint({6.8f, 0}), ball);

    c->setEnabled(false);
    EXPECT_EQ(Physics2D::overlapPoint({0, -3}), nullptr);
    c->setEnabled(true);
    EXPECT_EQ(Physics2D::overlapPoint({0, -3}), c);
    go.setActive(false);
    EXPECT_EQ(Physics2D::overlapPoint({0, -3}), nullptr);
    // Only the ball is left: the collider of an inactive object is not counted.
    EXPECT_EQ(Physics2D::colliderCount(), 1u);
}

// The ground's top is at y = 0, so a 1-high crate that collides comes to rest with its centre at
// 0.5, and one that ignores the ground falls past it.
TEST_F(Physics2DTest, CollisionMatrixDecidesWhichLayersCollide) {
    for (bool ignore : {false, true}) {
        Engine::reset();
        box("ground", {0, -0.5f}, {10, 1}).setLayer(8);
        GameObject& crate = box("crate", {0, 1}, {1, 1}, RigidbodyType2D::Dynamic);
        crate.setLayer(9);
        Physics2D::ignoreLayerCollision(8, 9, ignore);
        // Asked with the layers swapped, because the matrix is symmetric: setting the pair (8, 9)
        // also sets (9, 8).
        EXPECT_EQ(Physics2D::getIgnoreLayerCollision(9, 8), ignore);
        steps(60);
        if (ignore) {
            EXPECT_LT(crate.transform().position().y, -3);
        } else {
            EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
        }
    }
    // The matrix can change while bodies rest on each other.
    Physics2D::ignoreLayerCollision(8, 9, false);
    GameObject& crate = *GameObject::find("crate");
    // The loop's last pass ignored the ground, so the crate is far below it and still falling. It
    // is lifted back, and its velocity cleared, for a fresh landing.
    crate.transform().setPosition({0, 1, 0});
    crate.getComponent<Rigidbody2D>()->setVelocity({});
    steps(60);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    // The mask has every bit but 8, so layer 9 stops colliding with layer 8, and the entry seen
    // from layer 8 changes with it. The resting crate must start to fall without being touched.
    Physics2D::setLayerCollisionMask(9, ~(1 << 8));
    EXPECT_TRUE(Physics2D::getIgnoreLayerCollision(8, 9));
    steps(30);
    EXPECT_LT(crate.transform().position().y, 0);
}

// A first load puts in values that differ from the defaults, so the failed loads after it can be
// seen to leave them alone.
TEST_F(Physics2DTest, SettingsFromDataAreAllOrNothing) {
    std::string error;
    ASSERT_TRUE(Physics2D::loadSettings(R"({"gravity": [0, -3], "queriesHitTriggers": false,
        "velocityIterations": 10, "ignoreLayerCollisions": [[8, 9], [10, 10]], "layerCollisionMasks": {"12": 1}})",
                                        &error))
        << error;
    EXPECT_EQ(Physics2D::gravity(), (Vec2{0, -3}));
    EXPECT_FALSE(Physics2D::queriesHitTriggers());
    EXPECT_EQ(Physics2D::velocityIterations(), 10);
    EXPECT_TRUE(Physics2D::getIgnoreLayerCollision(9, 8));
    EXPECT_TRUE(Physics2D::getIgnoreLayerCollision(10, 10));
    // Layer 10 was set to ignore itself, and that must not spread to its other pairs.
    EXPECT_FALSE(Physics2D::getIgnoreLayerCollision(8, 10));
    EXPECT_EQ(Physics2D::getLayerCollisionMask(12), 1);
    // Mask 1 lets layer 12 collide with layer 0 only, so the pair with layer 5 is ignored although
    // the data does not name it.
    EXPECT_TRUE(Physics2D::getIgnoreLayerCollision(5, 12));

    // The rows cover wrong types, short lists, values and layers out of range, unknown keys, a
    // root that is not an object and text that breaks off. The row with "speed" matters most: its
    // gravity is valid, so it would show if values were applied before the whole text had been
    // checked.
    const char* bad[] = {
        R"({"gravity": [0]})",
        R"({"gravity": [0, "down"]})",
        R"({"queriesHitTriggers": 1})",
        R"({"velocityIterations": 0})",
        R"({"ignoreLayerCollisions": [[8, 32]]})",
        R"({"ignoreLayerCollisions": [[8]]})",
        R"({"layerCollisionMasks": {"x": 1}})",
        R"({"layerCollisionMasks": {"-1": 1}})",
        R"({"gravity": [0, -1], "speed": 3})",
        R"([1, 2])",
        R"({"gravity": )",
    };
    for (const char* text : bad) {
        // Emptied each time, so that a message found afterwards comes from this call and not from
        // the row before.
        error.clear();
        EXPECT_FALSE(Physics2D::loadSettings(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(Physics2D::gravity(), (Vec2{0, -3})) << text;  // nothing applied
    }
    EXPECT_FALSE(Physics2D::loadSettingsFile("no/such/physics.json", &error));

    Engine::reset();  // back to the defaults
    EXPECT_EQ(Physics2D::gravity(), (Vec2{0, -9.81f}));
    EXPECT_TRUE(Physics2D::queriesHitTriggers());
    EXPECT_FALSE(Physics2D::getIgnoreLayerCollision(8, 9));
}

}  // namespace
