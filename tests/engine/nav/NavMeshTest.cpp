/*
 * Checks how a navigation mesh is built and queried: nearest points, rays stopped by edges, paths
 * round a hole, and the refusal of bad geometry or JSON. The floor tests share one mesh, made from
 * kFloor before the first of them runs and deleted after the last, so they must only query it. The
 * build tests make their own meshes from triangles or JSON text, and check that refused input
 * gives a null pointer and an error message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/nav/NavMesh.h"

using namespace eng;

namespace {

// A 20 x 10 floor with a 4 x 4 hole in its middle (x 8..12, z 3..7). The agent radius of 0.5 keeps the
// mesh 0.5 away from every edge: walkable x 0.5..19.5, z 0.5..9.5, hole grown to x 7.5..12.5, z 2.5..7.5.
const char* kFloor = R"({
  "settings": {"agentRadius": 0.5, "agentHeight": 2},
  "floors": [{"min": [0, 0], "max": [20, 10], "y": 0, "holes": [{"min": [8, 3], "max": [12, 7]}]}]
})";
constexpr float kTol = 0.2f;  // a little more than one cell

float len(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

class NavFloor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // release() hands ownership to the raw static pointer, so TearDownTestSuite has to delete
        // it.
        mesh = NavMesh::fromJson(kFloor, &error).release();
        ASSERT_NE(mesh, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete mesh;
        mesh = nullptr;
    }
    static NavMesh* mesh;
};
NavMesh* NavFloor::mesh = nullptr;

}  // namespace

TEST_F(NavFloor, SamplePositionFindsTheNearestPointWithinTheDistance) {
    struct Case {
        const char* what;
        Vec3 point;
        float maxDistance;
        bool found;
        Vec3 want;
    };
    // Distances follow from the grown borders. From x 8.5 the left border at 7.5 is 1.0 away,
    // inside the reach of 1.5. From x -3 the floor's edge at 0.5 is 3.5 away, so a reach of 3
    // misses and 4 finds it.
    const Case cases[] = {
        {"on the floor", {2, 0, 2}, 0.1f, true, {2, 0, 2}},
        {"above the floor", {2, 0.8f, 2}, 1.0f, true, {2, 0, 2}},
        {"too high above", {2, 5, 2}, 1.0f, false, {}},
        {"far above, long reach", {2, 5, 2}, 5.5f, true, {2, 0, 2}},
        {"middle of the hole, short reach", {10, 0, 5}, 2.0f, false, {}},
        {"near the hole's left edge", {8.5f, 0, 5}, 1.5f, true, {7.5f, 0, 5}},
        {"outside the floor", {-3, 0, 5}, 3.0f, false, {}},
        {"outside the floor, long reach", {-3, 0, 5}, 4.0f, true, {0.5f, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = mesh->samplePosition(c.point, c.maxDistance);
        ASSERT_EQ(got.has_value(), c.found);
        if (!got) continue;
        EXPECT_NEAR(got->x, c.want.x, kTol);
        EXPECT_NEAR(got->y, c.want.y, kTol);
        EXPECT_NEAR(got->z, c.want.z, kTol);
        // No tolerance here: the reach is a hard limit, even where the point itself may be off by
        // a cell.
        EXPECT_LE(len(*got, c.point), c.maxDistance);
    }
    // From the hole's middle the nearest mesh is one of its grown borders, 2.5 away.
    auto edge = mesh->samplePosition({10, 0, 5}, 3.0f);
    ASSERT_TRUE(edge);
    EXPECT_NEAR(len(*edge, {10, 0, 5}), 2.5f, kTol);
    // A negative reach finds nothing, even for a point that lies on the mesh.
    EXPECT_FALSE(mesh->samplePosition({2, 0, 2}, -1.0f));
}

TEST_F(NavFloor, RaycastStopsAtTheHoleEdgeAndPassesWhenClear) {
    NavRaycastHit blocked = mesh->raycast({2, 0, 5}, {18, 0, 5});
    EXPECT_TRUE(blocked.hitEdge);
    EXPECT_NEAR(blocked.hitPoint.x, 7.5f, kTol);
    EXPECT_NEAR(blocked.hitPoint.z, 5.0f, 1e-3f);
    // 5.5 of the 16 units are covered, so t is about 0.344. Dividing kTol by 16 turns the same
    // slack into a fraction of the ray.
    EXPECT_NEAR(blocked.t, (7.5f - 2) / 16, kTol / 16);
    EXPECT_NEAR(blocked.distance, 5.5f, kTol);
    EXPECT_NEAR(blocked.normal.x, -1.0f, 0.05f) << "the border faces back along the ray";

    NavRaycastHit clear = mesh->raycast({2, 0, 1}, {18, 0.3f, 1});
    EXPECT_FALSE(clear.hitEdge);
    EXPECT_EQ(clear.t, 1.0f);
    EXPECT_NEAR(clear.hitPoint.x, 18, 1e-4f);
    EXPECT_NEAR(clear.hitPoint.y, 0, kTol) << "the end point is put on the surface";
    EXPECT_NEAR(clear.distance, 16, kTol);

    NavRaycastHit outer = mesh->raycast({2, 0, 5}, {-5, 0, 5});
    EXPECT_TRUE(outer.hitEdge);
    EXPECT_NEAR(outer.hitPoint.x, 0.5f, kTol);

    // The start is in the hole, off the mesh. That counts as a hit at once: t is 0 and the start
    // comes back unchanged.
    NavRaycastHit offMesh = mesh->raycast({10, 0, 5}, {18, 0, 5});
    EXPECT_TRUE(offMesh.hitEdge);
    EXPECT_EQ(offMesh.t, 0.0f);
    EXPECT_EQ(offMesh.hitPoint, (Vec3{10, 0, 5}));
}

TEST_F(NavFloor, PathsGoAroundTheHole) {
    NavPath p = mesh->calculatePath({2, 0, 5}, {18, 0, 5});
    ASSERT_EQ(p.status, NavPathStatus::Complete);
    ASSERT_GE(p.corners.size(), 3u);
    EXPECT_NEAR(p.corners.front().x, 2, kTol);
    EXPECT_NEAR(p.corners.back().x, 18, kTol);
    float total = 0;
    for (std::size_t i = 1; i < p.corners.size(); ++i) total += len(p.corners[i - 1], p.corners[i]);
    // The shortest way bends at two hole corners: about 6.04 + 5 + 6.04 = 17.1, against 16
    // straight through. The limit lies between the two.
    EXPECT_GT(total, 16.5f);
    for (const auto& c : p.corners)
        EXPECT_FALSE(c.x > 7.5f + kTol && c.x < 12.5f - kTol && c.z > 2.5f + kTol && c.z < 7.5f - kTol)
            << c.x << "," << c.z;

    NavMeshAgent agent;
    agent.velocity = {1, 0, 0};
    EXPECT_TRUE(agent.setDestination(*mesh, {2, 0, 5}, {18, 0, 5}));
    EXPECT_TRUE(agent.hasPath());
    agent.resetPath();
    agent.velocity = {};
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.setDestination(*mesh, {2, 0, 5}, {10, 0, 5})) << "the target lies in the hole";
}

TEST(NavMeshBuild, TriangleSoupFacingRulesAndBadInput) {
    // One 10 x 10 square as two triangles, clockwise seen from above.
    const std::vector<Vec3> v = {{0, 1, 0}, {10, 1, 0}, {0, 1, 10}, {10, 1, 10}};
    std::string error;
    auto up = NavMesh::build(v, {0, 2, 1, 1, 2, 3}, {}, &error);
    ASSERT_NE(up, nullptr) << error;
    EXPECT_GT(up->polygonCount(), 0);
    auto p = up->samplePosition({5, 1.5f, 5}, 1.0f);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->y, 1.0f, kTol);

    struct Case {
        const char* what;
        std::vector<Vec3> verts;
        std::vector<std::int32_t> indices;
        const char* errorPart;
    };
    // The first row swaps two corners of each triangle, which turns both to face down. Index 4 is
    // one past the four vertices.
    const Case cases[] = {
        {"facing down", v, {0, 1, 2, 1, 3, 2}, "no walkable surface"},
        {"index out of range", v, {0, 2, 4}, "out of range"},
        {"negative index", v, {0, 2, -1}, "out of range"},
        {"not whole triangles", v, {0, 2}, "multiple of 3"},
        {"empty", {}, {}, "no triangles"},
        {"not finite", {{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}}, {0, 2, 1}, "not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two neighbouring rows expect "out of range", so a message left from the row before would
        // hide a missing one.
        Log::clear();
        error.clear();
        EXPECT_EQ(NavMesh::build(c.verts, c.indices, {}, &error), nullptr);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_TRUE(Log::containsPart(c.errorPart));
    }
}

TEST(NavMeshBuild, JsonDescriptionsAreCheckedAndSoupsAccepted) {
    std::string error;
    auto soup = NavMesh::fromJson(
        R"({"vertices": [[0,0,0],[4,0,0],[0,0,4],[4,0,4]], "triangles": [[0,2,1],[1,2,3]], "settings": {"agentRadius": 0.2}})",
        &error);
    ASSERT_NE(soup, nullptr) << error;
    EXPECT_EQ(soup->settings().agentRadius, 0.2f);
    // The point lies on the edge that the two triangles share, so a gap between them wider than
    // the reach would show.
    EXPECT_TRUE(soup->samplePosition({2, 0, 2}, 0.1f));

    // Faults range from text that is no JSON object to a min beyond its max, an index past the
    // only vertex, vertices without triangles and a misspelt setting, which must be refused rather
    // than skipped.
    const char* bad[] = {
        "not json",
        "[1]",
        R"({"floors": [{"min": [0, 0]}]})",
        R"({"floors": [{"min": [5, 0], "max": [0, 5]}]})",
        R"({"floors": [{"min": [0, 0], "max": [5, 5], "holes": [{"min": [1, 1], "max": ["a", 2]}]}]})",
        R"({"vertices": [[0,0,0]], "triangles": [[0,0,1]]})",
        R"({"vertices": [[0,0,0]]})",
        R"({"settings": {"agentRadiuss": 1}, "floors": [{"min": [0, 0], "max": [5, 5]}]})",
        R"({"settings": {"agentHeight": 0}, "floors": [{"min": [0, 0], "max": [5, 5]}]})",
        R"({})",
    };
    for (const char* text : bad) {
        error.clear();
        EXPECT_EQ(NavMesh::fromJson(text, &error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    error.clear();
    EXPECT_EQ(NavMesh::loadAsset("no/such/navmesh.json", &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}
