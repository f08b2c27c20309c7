#pragma once
// Navigation mesh: built with Recast from a triangle soup (or a small JSON description), queried with
// Detour. One tile, one walkable area; every query covers all areas.
//
// Coordinates are world units with y up. A triangle is walkable when it faces up, that is when its
// vertices turn clockwise seen from above (x to the right, z up the page): the convention of the mesh
// builder. Walkable surfaces are shrunk by the agent's radius, so the mesh keeps that distance from
// walls, holes and outer edges.
//
// Queries are thread-safe (they share one lock); building is pure.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"  // header-only value types

namespace eng {

struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxSlopeDegrees = 45.0f;
    float stepHeight = 0.4f;
    float cellSize = 0.0f;            // voxel size across; 0: agentRadius / 3 (at least 0.01)
    float cellHeight = 0.0f;          // voxel size up; 0: cellSize / 2
    float minRegionArea = 1.0f;       // world units²: smaller islands are dropped
    float maxEdgeLength = 12.0f;      // world units
    float maxSimplificationError = 1.3f;  // cells
};

// The result of a straight-line ray along the mesh surface (seen from above).
struct NavRaycastHit {
    bool hitEdge = false;  // true when the ray met a border of the mesh before its end
    float t = 1.0f;        // 0..1 along from → to where it stopped; 1 when clear
    Vec3 hitPoint;      // where it stopped (the end when clear), on the mesh
    Vec3 normal;        // the border's normal when hitEdge, else zero
    float distance = 0.0f; // from the start (snapped to the mesh) to hitPoint
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // start, turning points, end (the nearest reachable point when partial)
};

class NavMesh {
public:
    // Builds from vertices and triangle indices (three per triangle). Nothing and an error (also in the
    // log) when the input is empty or bad (an index out of range, a value not finite) or the
    // mesh comes out empty.
    static std::unique_ptr<NavMesh> build(const std::vector<Vec3>& vertices, const std::vector<std::int32_t>& indices,
                                          const NavBuildSettings& settings = {}, std::string* error = nullptr);

    // Builds from JSON:
    //   {"settings": {"agentRadius": 0.5, ...},                      (optional: NavBuildSettings' names)
    //    "floors": [{"min": [x, z], "max": [x, z], "y": 0,         (flat rectangles...)
    //                "holes": [{"min": [x, z], "max": [x, z]}]}],   (...with rectangular holes)
    //    "vertices": [[x, y, z], ...], "triangles": [[a, b, c], ...]} (and/or a triangle soup)
    static std::unique_ptr<NavMesh> fromJson(std::string_view json, std::string* error = nullptr);
    // Reads the JSON from a path relative to assets/.
    static std::unique_ptr<NavMesh> loadAsset(std::string_view relativePath, std::string* error = nullptr);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The nearest point of the mesh within `maxDistance` (a sphere) of `point`, or nothing.
    std::optional<Vec3> samplePosition(Vec3 point, float maxDistance) const;

    // A straight ray along the surface from `from` (snapped to the mesh within the agent's radius
    // across and its height up and down) towards `to`. A start off the mesh is blocked at once:
    // hitEdge with t = 0 at `from`.
    NavRaycastHit raycast(Vec3 from, Vec3 to) const;

    // The shortest corridor between the mesh points nearest `from` and `to` (within the agent's
    // radius across and height up and down), as its corners.
    NavPath calculatePath(Vec3 from, Vec3 to) const;

    int polygonCount() const;
    const NavBuildSettings& settings() const;

    // The mesh of the loaded scene, for code that queries "the" navigation mesh. Empty by default.
    static void setCurrent(std::shared_ptr<NavMesh> mesh);
    static std::shared_ptr<NavMesh> current();

private:
    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// What a navigation agent keeps: its path and velocity. The movement itself is the game's.
struct NavMeshAgent {
    Vec3 destination;
    Vec3 velocity;
    std::vector<Vec3> path;

    bool hasPath() const { return !path.empty(); }
    void resetPath() { path.clear(); }
    // Plans a path to `target` on `mesh`; false (and no path) when there is none.
    bool setDestination(const NavMesh& mesh, Vec3 from, Vec3 target);
};

}  // namespace eng
