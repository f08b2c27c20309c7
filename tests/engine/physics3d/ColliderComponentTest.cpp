/*
 * Checks that collider components on scene objects keep the physics queries in step with those
 * objects: pose, scale, shape fields, layer, trigger flag, enabled state and lifetime. Tests build
 * objects, change them and read the outcome through the static Physics calls, with no sync call
 * between a change and the next cast. Objects, world and trigger setting are shared by the whole
 * process, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Core.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/physics3d/Physics.h"

using namespace eng;

namespace {

constexpr float kTol = 1e-3f;

// Builds the quaternion from the half angle, in x, y, z, w order: 90 degrees gives about {0,
// 0.707, 0, 0.707}.
Quat aboutY(float degrees) {
    float h = degrees * kDeg2Rad / 2;
    return {0, std::sin(h), 0, std::cos(h)};
}

class Colliders : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    // The trigger setting is static, so it is put back here to keep a test that turns it off from
    // affecting the next one.
    void TearDown() override {
        Engine::reset();
        Physics::setQueriesHitTriggers(true);
    }
    // The collider keeps its default size, and the expected distances count on that being a unit
    // cube: a box at x 5 has its near face at 4.5.
    static GameObject& boxAt(const char* name, Vec3 position) {
        GameObject& go = GameObject::create(name);
        go.transform().setPosition(position);
        go.addComponent<BoxCollider>();
        return go;
    }
};

}  // namespace

TEST_F(Colliders, CastsReportTheObjectAndFollowItsTransformScaleAndFields) {
    GameObject& wall = boxAt("wall", {5, 0, 0});
    auto hit = Physics::raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), &wall);
    EXPECT_EQ(hit->transform(), &wall.transform());
    EXPECT_NEAR(hit->distance, 4.5f, kTol);

    // Moving, scaling and turning take effect at the next cast.
    wall.transform().setPosition({8, 0, 0});
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {1, 0, 0})->distance, 7.5f, kTol);
    wall.transform().setLocalScale({4, 1, 1});
    // Scale 4 makes the half length along x 2, so the near face is at 8 - 2 = 6.
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {1, 0, 0})->distance, 6.0f, kTol);
    wall.transform().setRotation(aboutY(90));  // the long side now lies along z
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {1, 0, 0})->distance, 7.5f, kTol);
    auto* box = wall.getComponent<BoxCollider>();
    box->center = {0, 0, 1};  // local z, turned onto world +x by the quarter turn about y
    // The centre moves from x 8 to x 9, less the half thickness of 0.5.
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {1, 0, 0})->distance, 8.5f, kTol);
    box->center = {};
    box->size = {1, 1, 3};
    // The size is local too: its z of 3 lies along world x after the turn, so the face is at 8 -
    // 1.5 = 6.5.
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {1, 0, 0})->distance, 6.5f, kTol);

    // A child collider moves with its parent.
    wall.transform().setLocalScale({1, 1, 1});
    // The parent still has its quarter turn about y, which leaves an offset straight up the y axis
    // unchanged.
    GameObject& child = GameObject::create("child", &wall.transform());
    child.transform().setLocalPosition({0, 10, 0});
    child.addComponent<SphereCollider>()->radius = 1;
    wall.transform().setPosition({0, 0, 20});
    // The ray starts inside the wall's own box, which casts skip, so the child above is the first
    // hit: 10 - 1 = 9.
    auto up = Physics::raycast({0, 0, 20}, {0, 1, 0}, 100);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->gameObject(), &child);
    EXPECT_NEAR(up->distance, 9.0f, kTol);
}

TEST_F(Colliders, LayerTriggerEnabledAndLifetimeDecideWhatIsHit) {
    GameObject& near = boxAt("near", {3, 0, 0});
    GameObject& far = boxAt("far", {6, 0, 0});
    // Casts with the default mask and trigger rule, and turns a miss into a null pointer so that
    // results can be compared by address.
    auto first = [] {
        auto h = Physics::raycast({0, 0, 0}, {1, 0, 0});
        return h ? h->gameObject() : nullptr;
    };
    EXPECT_EQ(first(), &near);

    // Moving an object to "Ignore Raycast" hides it from casts with the default mask only.
    near.setLayer(LayerMask::nameToLayer("Ignore Raycast"));
    EXPECT_EQ(first(), &far);
    auto all = Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, LayerMask::kAllLayers);
    EXPECT_EQ(all->gameObject(), &near);
    near.setLayer(0);

    near.getComponent<BoxCollider>()->isTrigger = true;
    EXPECT_EQ(first(), &near);
    // The mask -5 has every bit set but bit 2, the layer of "Ignore Raycast"; it is written out
    // here only to reach the trigger argument after it.
    EXPECT_EQ(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, -5, TriggerInteraction::Ignore)->gameObject(), &far);
    Physics::setQueriesHitTriggers(false);
    EXPECT_EQ(first(), &far);
    Physics::setQueriesHitTriggers(true);
    near.getComponent<BoxCollider>()->isTrigger = false;

    near.getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(first(), &far);
    near.getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_EQ(first(), &near);
    near.setActive(false);
    EXPECT_EQ(first(), &far);
    near.setActive(true);
    EXPECT_EQ(first(), &near);

    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {1, 0, 0}).size(), 2u);
    destroy(near);
    EXPECT_EQ(first(), &near) << "destroy takes effect at the end of the frame";
    // Running the frame completes the destroy, so the reference to the near object must not be
    // used after this line.
    Engine::runFrames(1);
    EXPECT_EQ(first(), &far);
    destroyImmediate(far);
    EXPECT_EQ(first(), nullptr);
    // Both ways of destroying an object must also take its collider out of the world.
    EXPECT_EQ(Physics::world().size(), 0u);
}

TEST_F(Colliders, ShapesScaleBoundsAndResetEmptiesTheWorld) {
    GameObject& ball = GameObject::create("ball");
    ball.transform().setLocalScale({1, 3, 2});
    auto* sphere = ball.addComponent<SphereCollider>();
    sphere->radius = 0.5f;
    // Radius 0.5 times the y scale of 3 gives 1.5, even along x, where the scale is 1.
    EXPECT_NEAR(sphere->bounds().extents.x, 1.5f, kTol) << "the largest scale sizes the sphere";

    GameObject& pill = GameObject::create("pill");
    pill.transform().setPosition({10, 0, 0});
    auto* capsule = pill.addComponent<CapsuleCollider>();
    // Direction 0 lays the capsule along x. The extents below follow from the default shape: 1
    // from the centre to each tip, and a radius of 0.5.
    capsule->direction = 0;
    Bounds3D b = capsule->bounds();
    EXPECT_NEAR(b.extents.x, 1.0f, kTol);
    EXPECT_NEAR(b.extents.y, 0.5f, kTol);
    // The query point lies beyond the end on the axis, so the answer is the tip at 10 + 1 = 11.
    Vec3 p = capsule->closestPoint({20, 0, 0});
    EXPECT_NEAR(p.x, 11.0f, kTol);

    // Contact comes when the centre is 0.5 + 0.5 = 1 above the capsule's axis, after falling from
    // 5 to 1.
    auto hit = Physics::sphereCast({10, 5, 0}, 0.5f, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), &pill);
    EXPECT_NEAR(hit->distance, 4.0f, kTol);
    EXPECT_TRUE(Physics::linecast({10, 5, 0}, {10, -5, 0}));
    // This line ends at y 1.5, above the capsule's top at 0.5.
    EXPECT_FALSE(Physics::linecast({10, 5, 0}, {10, 1.5f, 0}));

    // A zero size takes the collider out of the world; restoring it puts it back.
    ball.transform().setLocalScale({0, 0, 0});
    // The capsule covers x 9 to 11, so only the ball at the origin could answer this ray.
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20));
    ball.transform().setLocalScale({1, 1, 1});
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20));

    // The reset destroys the objects, which ends the use of the component pointers above, but the
    // world must still take queries.
    Engine::reset();
    EXPECT_EQ(Physics::world().size(), 0u);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20));
}

TEST_F(Colliders, RegisteredForScenesAndCopiedByInstantiate) {
    // The collider is added by its name as text below, so its type has to be registered first.
    registerPhysics3DComponents();
    GameObject& go = GameObject::create("crate");
    auto* box = static_cast<BoxCollider*>(go.addComponent("BoxCollider"));
    ASSERT_NE(box, nullptr);
    box->size = {2, 2, 2};
    box->isTrigger = true;
    go.transform().setPosition({5, 0, 0});
    // The original sits at x 5 and the copy at z 5, so a ray along z can meet only the copy. Its
    // distance, 5 - 1 = 4, shows that the copied size reached the world and not just the field.
    GameObject* copy = instantiate(go, Vec3{0, 0, 5}, Quat{});
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->getComponent<BoxCollider>();
    EXPECT_EQ(copied->size, (Vec3{2, 2, 2}));
    EXPECT_TRUE(copied->isTrigger);
    EXPECT_NE(copied->colliderId(), box->colliderId()) << "the copy has its own collider in the world";
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), copy);
    EXPECT_NEAR(hit->distance, 4.0f, kTol);
}
