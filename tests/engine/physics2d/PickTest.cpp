// Picking the nearest or farthest tagged object in an area (Physics2D::nearestInArea and
// farthestInArea) must give exactly what walking overlapAreaAll's results in their order gives,
// while the world changes between picks without a step: objects moved across the area, colliders
// switched off and objects destroyed in the middle of a frame, tags and layers changed, equal
// distances, colliders far from their object's position.
#include <cmath>
#include <random>

#include "tests/engine/physics2d/Physics2DTestSupport.h"

using namespace p2test;

namespace {

float distanceSq(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    float r = d.x * d.x + d.y * d.y + d.z * d.z;
    return std::isnan(r) ? INFINITY : r;
}

// The reference: the area query's results walked in order, keeping the first object at the least
// (greatest) distance that is tagged `tag` and accepted.
template <class Accept>
GameObject* walkAreaQuery(Vec2 a, Vec2 b, const Vec3& from, const std::string& tag, Accept accept, bool farthest) {
    GameObject* best = nullptr;
    float bestD = 0;
    for (Collider2D* c : Physics2D::overlapAreaAll(a, b)) {
        GameObject* go = &c->gameObject();
        if (go == best || !go->compareTag(tag)) continue;
        float d = distanceSq(go->transform().position(), from);
        if (best && !(farthest ? d > bestD : d < bestD)) continue;
        if (!accept(*go)) continue;
        best = go;
        bestD = d;
    }
    return best;
}

std::string describe(const GameObject* go) { return go ? go->name() : std::string("(none)"); }

TEST_F(Physics2DTest, PicksMatchTheAreaQueryWalkedInOrderWhileTheWorldChangesBetweenThem) {
    std::mt19937 rng(12345);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Positions on a coarse grid so that many objects lie at equal distances.
    auto lanePos = [&] { return Vec3{std::round(uniform(-8, 8) * 4) / 4, std::round(uniform(-0.4f, 0.4f) * 10) / 10,
                                     pick(4) == 0 ? 0.5f : 0.0f}; };
    const std::string tags[] = {"enemy", "Player", "Untagged"};

    std::vector<Ref<GameObject>> objects;
    for (int i = 0; i < 90; ++i) {
        GameObject& go = GameObject::create("u" + std::to_string(i));
        go.setTag(tags[pick(3)]);
        go.transform().setPosition(lanePos());
        const int kind = pick(10);
        if (kind == 0) {
            // The collider sits on a child well to the right of the object's position.
            GameObject& child = GameObject::create("u" + std::to_string(i) + "/arm", &go.transform());
            child.setTag(go.tag());
            child.transform().setLocalPosition(Vec3{1.5f, 0, 0});
            child.addComponent<BoxCollider2D>()->size = {0.3f, 0.4f};
        } else if (kind == 1) {
            go.addComponent<BoxCollider2D>()->size = {6.0f, 0.5f};  // wider than the lane's units
        } else if (kind == 2) {
            go.addComponent<CircleCollider2D>()->radius = 0.2f;
            addBody(go, RigidbodyType2D::Kinematic);
        } else {
            auto* c = go.addComponent<BoxCollider2D>();
            c->size = {0.3f, 0.46f};
            c->offset = {0, 0.23f};
            c->isTrigger = kind == 3;
            if (kind == 4) go.addComponent<BoxCollider2D>()->size = {0.2f, 0.2f};  // two colliders, one object
        }
        if (kind == 5) go.setLayer(2);  // "Ignore Raycast": not in the default mask
        objects.emplace_back(&go);
    }

    int picks = 0;
    for (int round = 0; round < 60; ++round) {
        // Changes made by code between picks of one frame.
        for (int m = 0; m < 4; ++m) {
            GameObject* go = objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))].get();
            if (!go) continue;
            switch (pick(8)) {
                case 0: destroyImmediate(go); break;
                case 1: go->setActive(!go->activeSelf()); break;
                case 2: go->setTag(tags[pick(3)]); break;
                case 3: go->setLayer(pick(3) == 0 ? 2 : 0); break;
                case 4:
                    if (auto* c = go->getComponent<Collider2D>()) c->setEnabled(!c->enabled());
                    break;
                default: go->transform().setPosition(lanePos()); break;  // across the lane, far or near
            }
        }
        if (round % 10 == 5) Physics2D::setQueriesHitTriggers(!Physics2D::queriesHitTriggers());
        for (int q = 0; q < 25; ++q) {
            const Vec3 from = lanePos();
            const float reach = uniform(0.5f, 6.0f);
            const bool ahead = pick(2) == 0;
            const Vec2 a{ahead ? from.x + reach : from.x - reach, from.y + 0.1f}, b{from.x, from.y - 0.1f};
            const std::string& tag = tags[pick(2)];
            const float minDis = pick(2) == 0 ? 0.0f : 0.5f;
            auto accept = [&](const GameObject& go) { return std::fabs(from.x - go.transform().position().x) > minDis; };
            SCOPED_TRACE("round " + std::to_string(round) + ", query " + std::to_string(q));
            EXPECT_EQ(describe(Physics2D::nearestInArea(a, b, from, tag, accept)),
                      describe(walkAreaQuery(a, b, from, tag, accept, false)));
            EXPECT_EQ(describe(Physics2D::farthestInArea(a, b, from, tag)),
                      describe(walkAreaQuery(a, b, from, tag, [](const GameObject&) { return true; }, true)));
            picks += 2;
        }
        if (round % 3 == 2) steps(1);  // and now and then a step (kinematic bodies write back)
    }
    // The sorted lists answered most picks; the full query only broke ties.
    const Physics2D::PickStats st = Physics2D::pickStats();
    EXPECT_EQ(st.picks, static_cast<std::uint64_t>(picks));
    EXPECT_LT(st.fullQueries * 2, st.picks);
    EXPECT_GT(st.fullQueries, 0u);  // the grid does make equal distances
}

TEST_F(Physics2DTest, PickSeesAnObjectMovedIntoTheAreaAndForgetsOneDestroyedWithinTheFrame) {
    GameObject& near = box("near", {1, 0}, {0.3f, 0.3f});
    GameObject& far = box("far", {3, 0}, {0.3f, 0.3f});
    near.setTag("enemy");
    far.setTag("enemy");
    const Vec3 from{0, 0, 0};
    const Vec2 a{5, 0.1f}, b{0, -0.1f};
    EXPECT_EQ(Physics2D::nearestInArea(a, b, from, "enemy"), &near);
    EXPECT_EQ(Physics2D::farthestInArea(a, b, from, "enemy"), &far);

    near.transform().setPosition(Vec3{1, 0, 5});  // only its depth: the body stays, the distance grows
    EXPECT_EQ(Physics2D::nearestInArea(a, b, from, "enemy"), &far);
    near.transform().setPosition(Vec3{1, 0, 0});
    far.transform().setPosition(Vec3{0.5f, 0, 0});  // moved across to the front, no step between
    EXPECT_EQ(Physics2D::nearestInArea(a, b, from, "enemy"), &far);
    destroyImmediate(far);
    EXPECT_EQ(Physics2D::nearestInArea(a, b, from, "enemy"), &near);
    near.setTag("Player");
    EXPECT_EQ(Physics2D::nearestInArea(a, b, from, "enemy"), nullptr);
    EXPECT_EQ(Physics2D::nearestInArea(a, b, from, "Player"), &near);
    // A collider that reaches the area from an object standing outside it counts; its distance is
    // the object's.
    GameObject& wide = box("wide", {-4, 0}, {9.0f, 0.3f});
    wide.setTag("Player");
    EXPECT_EQ(Physics2D::farthestInArea(a, b, from, "Player"), &wide);
}

}  // namespace
