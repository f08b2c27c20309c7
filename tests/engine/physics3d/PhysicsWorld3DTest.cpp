/*
 * Tests the physics world by itself, without scene objects. Shapes are added with a pose, an owner
 * number, a layer and a trigger flag; the id that comes back is used to change or remove them, and
 * hits carry both id and owner. Several tests share the row of boxes in Lane, while others build a
 * small world whose distances can be worked out by hand. The last test covers the table of layer
 * names, which is static and so is reset by the test itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/base/Log.h"
#include "engine/physics3d/LayerMask.h"
#include "engine/physics3d/PhysicsWorld3D.h"

using namespace eng;

namespace {

constexpr float kTol = 1e-3f;

Quat aboutY(float degrees) {
    float h = degrees * kDeg2Rad / 2;
    return {0, std::sin(h), 0, std::cos(h)};
}

// Compares each component separately, so a failure shows which axis is off.
void expectNear(Vec3 got, Vec3 want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Unit boxes on the +x axis: an "Ignore Raycast" box at x 2, a trigger at x 3, a plain box at x 5 and
// one on layer 8 at x 8.
struct Lane {
    PhysicsWorld3D world;
    // Each owner number is also the x position of its box. The tests work out the expected face as
    // owner - 0.5, so a box and its number must be changed together.
    static constexpr std::uintptr_t kIgnored = 2, kTrigger = 3, kPlain = 5, kLayer8 = 8;
    Lane() {
        // Shape3D::box takes half extents, so this is a cube with sides of 1.
        const Shape3D unit = Shape3D::box({0.5f, 0.5f, 0.5f});
        world.add(unit, {2, 0, 0}, {}, kIgnored, LayerMask::kIgnoreRaycastLayer);
        world.add(unit, {3, 0, 0}, {}, kTrigger, 0, true);
        world.add(unit, {5, 0, 0}, {}, kPlain, 0);
        world.add(unit, {8, 0, 0}, {}, kLayer8, 8);
    }
};

}  // namespace

// The two nearest boxes are hidden by different rules, one by the mask and the other by the
// trigger rule, so the owner that is hit tells which rules were applied.
TEST(PhysicsWorld3D, RaycastTakesTheNearestHitAllowedByMaskAndTriggerRule) {
    Lane lane;
    struct Case {
        const char* what;
        std::int32_t mask;
        TriggerInteraction triggers;
        bool globalHitsTriggers;
        float maxDistance;
        // Empty when the cast is expected to miss.
        std::optional<std::uintptr_t> owner;
    };
    using TI = TriggerInteraction;
    const Case cases[] = {
        {"defaults: triggers hit, Ignore Raycast skipped", LayerMask::kDefaultRaycastLayers, TI::UseGlobal, true,
         PhysicsWorld3D::kInfinity, Lane::kTrigger},
        {"triggers ignored", LayerMask::kDefaultRaycastLayers, TI::Ignore, true, PhysicsWorld3D::kInfinity, Lane::kPlain},
        {"global setting off", LayerMask::kDefaultRaycastLayers, TI::UseGlobal, false, 100, Lane::kPlain},
        {"collide overrides the global setting", LayerMask::kDefaultRaycastLayers, TI::Collide, false, 100, Lane::kTrigger},
        {"every layer", LayerMask::kAllLayers, TI::UseGlobal, true, 100, Lane::kIgnored},
        {"layer 8 only", 1 << 8, TI::UseGlobal, true, 100, Lane::kLayer8},
        {"short of the first box", LayerMask::kDefaultRaycastLayers, TI::Ignore, true, 4.4f, std::nullopt},
        {"just reaching it", LayerMask::kDefaultRaycastLayers, TI::Ignore, true, 4.6f, Lane::kPlain},
        {"empty mask", 0, TI::Collide, true, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one world, so the setting is written on each pass and never carried over
        // from the case before.
        lane.world.queriesHitTriggers = c.globalHitsTriggers;
        auto hit = lane.world.raycast({0, 0, 0}, {1, 0, 0}, c.maxDistance, c.mask, c.triggers);
        // The hit is read below, so a mismatch here ends the test before an empty result can be
        // used.
        ASSERT_EQ(hit.has_value(), c.owner.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->owner, *c.owner);
        EXPECT_EQ(lane.world.owner(hit->collider), *c.owner);
        EXPECT_NEAR(hit->distance, static_cast<float>(*c.owner) - 0.5f, kTol);
        expectNear(hit->point, {static_cast<float>(*c.owner) - 0.5f, 0, 0});
        expectNear(hit->normal, {-1, 0, 0});
    }
}

TEST(PhysicsWorld3D, RaycastAllLinecastAndBadInput) {
    Lane lane;
    // The direction has length 2, yet distances must come out in world units: 4.5 for the box at x
    // 5, not 2.25. Hits are expected nearest first.
    auto all = lane.world.raycastAll({0, 0, 0}, {2, 0, 0}, 100, LayerMask::kAllLayers, TriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 4u);
    const std::uintptr_t order[] = {Lane::kIgnored, Lane::kTrigger, Lane::kPlain, Lane::kLayer8};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i].owner, order[i]);
        EXPECT_NEAR(all[i].distance, static_cast<float>(order[i]) - 0.5f, kTol);
    }
    // Within 6 units the mask drops the box at x 2, the trigger rule drops the one at x 3, and the
    // last box starts at 7.5, which leaves one.
    EXPECT_EQ(lane.world.raycastAll({0, 0, 0}, {1, 0, 0}, 6, LayerMask::kDefaultRaycastLayers, TriggerInteraction::Ignore).size(), 1u);

    auto line = lane.world.linecast({0, 0, 0}, {6, 0, 0}, LayerMask::kDefaultRaycastLayers, TriggerInteraction::Ignore);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->owner, Lane::kPlain);
    // The end point is part of the test: 4.4 stops just short of the face at 4.5.
    EXPECT_FALSE(lane.world.linecast({0, 0, 0}, {4.4f, 0, 0}, LayerMask::kDefaultRaycastLayers, TriggerInteraction::Ignore));
    // Equal end points give no direction to cast in, which counts as a miss.
    EXPECT_FALSE(lane.world.linecast({0, 0, 0}, {0, 0, 0}));
    // Straight up misses everything; a ray from the far side finds the nearest box from there.
    EXPECT_FALSE(lane.world.raycast({0, 0, 0}, {0, 1, 0}));
    // From x 20 the first face is the far side of the last box, at 8.5, so its normal points back
    // along +x.
    auto back = lane.world.raycast({20, 0, 0}, {-1, 0, 0});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->owner, Lane::kLayer8);
    expectNear(back->normal, {1, 0, 0});

    const Vec3 bad[] = {{0, 0, 0}, {NAN, 0, 0}, {INFINITY, 0, 0}};
    // A direction that is zero, not a number or infinite gives an empty result.
    for (Vec3 d : bad) EXPECT_FALSE(lane.world.raycast({0, 0, 0}, d));
    // A range must be above zero; negative and zero lengths both find nothing.
    EXPECT_FALSE(lane.world.raycast({0, 0, 0}, {1, 0, 0}, -1));
    EXPECT_FALSE(lane.world.raycast({0, 0, 0}, {1, 0, 0}, 0));
    EXPECT_FALSE(lane.world.raycast({NAN, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(PhysicsWorld3D().raycast({0, 0, 0}, {1, 0, 0})) << "an empty world";
}

TEST(PhysicsWorld3D, CastsSkipTheCollidersTheyStartIn) {
    Lane lane;
    // The start is the centre of the plain box. Its far side is not reported either, so the ray
    // goes on to the box at x 8.
    auto fromInside = lane.world.raycast({5, 0, 0}, {1, 0, 0}, 100, LayerMask::kAllLayers);
    ASSERT_TRUE(fromInside);
    EXPECT_EQ(fromInside->owner, Lane::kLayer8);
    // A sphere overlapping the plain box at its start passes it by.
    auto sphere = lane.world.sphereCast({4, 0, 0}, 0.6f, {1, 0, 0}, 100, LayerMask::kAllLayers);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->owner, Lane::kLayer8);
    // At x 4 the sphere spans 3.4 to 4.6, so it overlaps the trigger box ending at 3.5 as well as
    // the plain box starting at 4.5. It stops with its centre at 7.5 - 0.6 = 6.9, having travelled
    // 2.9.
    EXPECT_NEAR(sphere->distance, 7.5f - 0.6f - 4, 1e-2f);
}

TEST(PhysicsWorld3D, SphereCastTouchesWhatARayMissesAndShapesAreExact) {
    PhysicsWorld3D world;
    // A box whose underside is at y 0.6, above the line of travel.
    const auto box = world.add(Shape3D::box({0.5f, 0.5f, 0.5f}), {5, 1.1f, 0}, {}, 1);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}));
    auto touch = world.sphereCast({0, 0, 0}, 1.0f, {1, 0, 0});
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->owner, 1u);
    // First contact at the box's near bottom edge (4.5, 0.6), 1 from the centre at (3.7, 0).
    EXPECT_NEAR(touch->distance, 3.7f, kTol);
    expectNear(touch->point, {4.5f, 0.6f, 0});
    // The normal points from the contact to the sphere's centre: (3.7 - 4.5, 0 - 0.6), which
    // already has length 1.
    expectNear(touch->normal, {-0.8f, -0.6f, 0});
    // The range limits the travel of the centre, so 3.6 ends just before the contact at 3.7.
    EXPECT_FALSE(world.sphereCast({0, 0, 0}, 1.0f, {1, 0, 0}, 3.6f));
    // A radius of 0.55 passes under the box, whose underside is at 0.6.
    EXPECT_FALSE(world.sphereCast({0, 0, 0}, 0.55f, {1, 0, 0}));
    auto all = world.sphereCastAll({0, 0, 0}, 1.0f, {1, 0, 0});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider, box);
    world.remove(box);

    // Rotation: a unit box turned 45 degrees about y shows a corner to the ray.
    world.add(Shape3D::box({0.5f, 0.5f, 0.5f}), {5, 0, 0}, aboutY(45), 2);
    auto corner = world.raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(corner);
    // The corner stands half a diagonal in front of the centre, about 0.707, so the hit is near
    // 4.293.
    EXPECT_NEAR(corner->distance, 5 - 0.5f * std::sqrt(2.0f), kTol);

    // A sphere and a capsule (radius 0.5, 3 long along y: straight between y ±1, caps above and below).
    world.add(Shape3D::sphere(2), {0, 0, 10}, {}, 3);
    // The height of 3 includes both caps, so the tips are at y 1.5 and -1.5.
    world.add(Shape3D::capsule(0.5f, 3), {0, 0, -5}, {}, 4);
    auto sphere = world.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->owner, 3u);
    EXPECT_NEAR(sphere->distance, 8, kTol);
    expectNear(sphere->normal, {0, 0, -1});
    struct Case {
        float y;
        std::optional<float> distance;
    };
    // On a cap the surface curves away from the ray. At y 1.2 the ray is 0.2 above the cap's
    // centre, so the depth is sqrt(0.25 - 0.04), about 0.458; at 1.4 it is sqrt(0.25 - 0.16) =
    // 0.3. A ray at 1.6 passes over the tip at 1.5.
    const Case capsule[] = {{0.8f, 4.5f}, {1.2f, 5 - std::sqrt(0.25f - 0.04f)}, {1.4f, 5 - 0.3f}, {1.6f, std::nullopt}, {-1.4f, 5 - 0.3f}};
    for (const auto& c : capsule) {
        SCOPED_TRACE(c.y);
        auto hit = world.raycast({0, c.y, 0}, {0, 0, -1});
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (hit) {
            EXPECT_NEAR(hit->distance, *c.distance, kTol);
        }
    }
}

TEST(PhysicsWorld3D, MovingDisablingAndRemovingColliders) {
    PhysicsWorld3D world;
    auto id = world.add(Shape3D::sphere(0.5f), {5, 0, 0}, {}, 7);
    // The new pose replaces the old one, so the sphere must vanish from the x axis as well as
    // appear on z.
    world.setPose(id, {0, 0, 5}, {});
    EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}));
    auto moved = world.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->distance, 4.5f, kTol);

    ASSERT_TRUE(world.setShape(id, Shape3D::box({1, 1, 1})));
    EXPECT_NEAR(world.raycast({0, 0, 0}, {0, 0, 1})->distance, 4.0f, kTol);
    Log::clear();
    // A negative radius is refused with one logged error, counted exactly because the log was just
    // cleared. The collider stays in the world, as the later casts show.
    EXPECT_FALSE(world.setShape(id, Shape3D::sphere(-1)));
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Error).size(), 1u);

    world.setLayer(id, 9);
    // A mask holds one bit per layer, so layer 9 is found through 1 << 9 and not through bit 0.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, 1 << 0));
    EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, 1 << 9));
    world.setTrigger(id, true);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, -1, TriggerInteraction::Ignore));
    world.setTrigger(id, false);
    // Disabling hides the collider from casts but keeps its id and shape, so enabling it again is
    // enough to bring it back.
    world.setEnabled(id, false);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, -1));
    world.setEnabled(id, true);
    EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, -1));
    world.remove(id);
    // The second call passes an id that is already gone and must have no effect.
    world.remove(id);
    EXPECT_FALSE(world.contains(id));
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, -1));
    // Id 0 is the answer when nothing was added, so callers can test for it.
    EXPECT_EQ(world.add(Shape3D::box({0, 1, 1}), {}, {}, 1), 0u) << "a flat box is refused";
}

TEST(PhysicsWorld3D, BoundsAndClosestPoints) {
    PhysicsWorld3D world;
    auto box = world.add(Shape3D::box({1, 0.5f, 0.5f}), {0, 0, 0}, aboutY(90), 1);
    Bounds3D b = world.bounds(box);
    expectNear(b.extents, {0.5f, 0.5f, 1});  // the long side turned onto z
    expectNear(world.closestPoint(box, {0.1f, 0.2f, 0.3f}), {0.1f, 0.2f, 0.3f});  // inside: the point itself
    // The point is limited on each axis of the turned box: x from 3 to 0.5, and z from 3 to 1.
    expectNear(world.closestPoint(box, {3, 0, 3}), {0.5f, 0, 1});

    auto ball = world.add(Shape3D::sphere(1), {10, 0, 0}, {}, 2);
    expectNear(world.closestPoint(ball, {10, 5, 0}), {10, 1, 0});
    // The third argument is the axis, here x, so the half length of 1.5 shows in the x extent.
    auto pill = world.add(Shape3D::capsule(0.5f, 3, 0), {0, 10, 0}, {}, 3);
    expectNear(world.bounds(pill).extents, {1.5f, 0.5f, 0.5f});
    expectNear(world.closestPoint(pill, {5, 10, 0}), {1.5f, 10, 0});
    // Above the straight part, the nearest point is the radius of 0.5 up from the axis at y 10.
    expectNear(world.closestPoint(pill, {0, 12, 0}), {0, 10.5f, 0});

    // The unit box ends at x 1. The touching box starts exactly there, which counts as an
    // intersection; the other starts at 1.1.
    Bounds3D touching{{2, 0, 0}, {1, 1, 1}}, apart{{2.1f, 0, 0}, {1, 1, 1}}, unit{{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(unit.intersects(touching));
    EXPECT_FALSE(unit.intersects(apart));
}

TEST(LayerMaskTest, NamesAndMasks) {
    EXPECT_EQ(LayerMask::nameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::nameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::nameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::nameToLayer("Enemy"), -1);
    EXPECT_EQ(LayerMask::nameToLayer(""), -1) << "unnamed layers are not found by the empty name";
    EXPECT_TRUE(LayerMask::setLayerName(8, "Enemy"));
    EXPECT_TRUE(LayerMask::setLayerName(31, "Last"));
    // Layers run from 0 to 31, one for each bit of the mask, so 32 is refused.
    EXPECT_FALSE(LayerMask::setLayerName(32, "Beyond"));
    EXPECT_EQ(LayerMask::nameToLayer("Enemy"), 8);
    EXPECT_EQ(LayerMask::layerToName(8), "Enemy");
    // Bits 0 and 8 give 0x101; the unknown name adds nothing.
    EXPECT_EQ(LayerMask::getMask({"Default", "Enemy", "nope"}), 0x101);
    // Layer 31 is the sign bit of the 32-bit mask, so the value is negative.
    EXPECT_EQ(LayerMask::getMask({"Last"}), INT32_MIN);
    // All bits except bit 2, the "Ignore Raycast" layer: ~4 is -5.
    EXPECT_EQ(LayerMask::kDefaultRaycastLayers, -5);
    // Names belong to the whole process, so the added ones are removed before other tests look
    // them up.
    LayerMask::resetNames();
    EXPECT_EQ(LayerMask::nameToLayer("Enemy"), -1);
}
