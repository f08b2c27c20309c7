/*
 * Turns triangles into a walkable surface with Recast, wraps it for Detour and answers
 * nearest-point, ray and path questions on it. Data runs one way: loadAsset reads text, fromJson
 * turns it into vertices and indices, and build checks and voxelises them, then makes the one tile
 * that Impl owns. A failed step logs its reason, copies it to the caller's error string if there
 * is one, and yields a null mesh. Queries snap their input points to the mesh first and share one
 * Detour query object, so they take turns on a mutex. A separately locked shared pointer holds the
 * current mesh, and NavMeshAgent stores the corners of a computed path.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace eng {
namespace {

// Detour's filter skips polygons whose flags share no bit with its include mask, so each polygon
// needs at least one bit set.
constexpr unsigned short kWalkableFlag = 1;
// Upper limit on the nodes one path search can keep. A search that runs out ends with the best
// route found so far, which calculatePath then reports as Partial.
constexpr int kMaxNodes = 2048;
// Size of the stack arrays that receive a polygon corridor. A longer corridor is cut short, and
// both raycast and calculatePath have to allow for that.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

// Recast's log, kept so a failed step can say why.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}
    std::string messages;

protected:
    // Messages are joined with "; " so that several warnings from one build fit into a single
    // error string. Progress messages are dropped.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR || category == RC_LOG_WARNING) {
            if (!messages.empty()) messages += "; ";
            messages.append(msg, static_cast<std::size_t>(len));
        }
    }
};

// This and the four wrappers below free their Recast object on scope exit, so build can return
// from any step without cleanup. The allocation may give null, which is why build tests p before
// dereferencing it.
struct Heightfield {
    rcHeightfield* p = rcAllocHeightfield();
    ~Heightfield() { rcFreeHeightField(p); }
};
struct Compact {
    rcCompactHeightfield* p = rcAllocCompactHeightfield();
    ~Compact() { rcFreeCompactHeightfield(p); }
};
struct Contours {
    rcContourSet* p = rcAllocContourSet();
    ~Contours() { rcFreeContourSet(p); }
};
struct PolyMesh {
    rcPolyMesh* p = rcAllocPolyMesh();
    ~PolyMesh() { rcFreePolyMesh(p); }
};
struct Detail {
    rcPolyMeshDetail* p = rcAllocPolyMeshDetail();
    ~Detail() { rcFreePolyMeshDetail(p); }
};

// The null result lets a caller log, report and leave in a single return statement. The error
// pointer may be null.
std::unique_ptr<NavMesh> failure(std::string* error, const std::string& why) {
    Log::error("navmesh: " + why);
    if (error) *error = why;
    return nullptr;
}

float dist(const float* a, const float* b) { return std::sqrt(dtVdistSqr(a, b)); }
Vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

// Owns the Detour objects. Settings stay in world units, as the caller gave them, because snap
// uses them as distances.
struct NavMesh::Impl {
    NavBuildSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polys = 0;
    // Detour's query object writes to its own node pool and lists while searching, so even const
    // queries change it. The public queries lock this; nearest and snap do not, and must be called
    // with it held. Locking again inside them would deadlock, since std::mutex is not recursive.
    mutable std::mutex mutex;

    // The query holds a pointer to the mesh, so it goes first. Either may still be null when build
    // gives up halfway; Detour's free functions accept that.
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // The nearest polygon to `p` within a box, measured in 3D to each polygon's closest point.
    dtPolyRef nearest(const float* p, const float* halfExtents, float* closest, float* bestDist) const {
        dtPolyRef refs[256];
        int count = 0;
        query->queryPolygons(p, halfExtents, &filter, refs, &count, 256);
        dtPolyRef best = 0;
        float bestD = FLT_MAX;
        for (int i = 0; i < count; ++i) {
            float c[3];
            if (dtStatusFailed(query->closestPointOnPoly(refs[i], p, c, nullptr))) continue;
            float d = dist(p, c);
            if (d < bestD) {
                bestD = d;
                best = refs[i];
                dtVcopy(closest, c);
            }
        }
        if (bestDist) *bestDist = bestD;
        return best;
    }

    // The reach for points that should already be on the mesh: an agent's radius sideways and its
    // height up or down. Raycast and path ends use it, so a point well off the mesh counts as
    // having no polygon instead of jumping to a distant one.
    dtPolyRef snap(const float* p, float* closest) const {
        const float ext[3] = {settings.agentRadius, settings.agentHeight, settings.agentRadius};
        return nearest(p, ext, closest, nullptr);
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because destroying the Impl pointer needs the complete type, which is defined
// above.
NavMesh::~NavMesh() = default;

// Input is checked in full before Recast sees it, since Recast indexes the arrays without
// checking. The steps then run in a fixed order, each reading the result of the one before:
// voxels, compact voxels, regions, contours, polygons, detail heights, Detour tile.
std::unique_ptr<NavMesh> NavMesh::build(const std::vector<Vec3>& vertices, const std::vector<std::int32_t>& indices,
                                        const NavBuildSettings& s, std::string* error) {
    if (vertices.empty() || indices.empty()) return failure(error, "no triangles to build from");
    if (indices.size() % 3 != 0) return failure(error, "the index count is not a multiple of 3");
    // Recast takes counts as int, and three floats per vertex must still be countable in one.
    if (vertices.size() > static_cast<std::size_t>(INT32_MAX / 3)) return failure(error, "too many vertices");
    for (const auto& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return failure(error, "a vertex is not finite");
    for (auto i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
            return failure(error, "index " + std::to_string(i) + " is out of range");
    // Written as negated comparisons so that NaN, for which every comparison is false, is rejected
    // too.
    if (!(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.stepHeight >= 0) || !(s.maxSlopeDegrees >= 0) ||
        !(s.maxSlopeDegrees < 90) || !(s.cellSize >= 0) || !(s.cellHeight >= 0) || !(s.maxEdgeLength >= 0) ||
        !(s.minRegionArea >= 0) || !(s.maxSimplificationError >= 0))
        return failure(error, "bad build settings");

    std::vector<float> verts;
    verts.reserve(vertices.size() * 3);
    for (const auto& v : vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    const int nverts = static_cast<int>(vertices.size());
    const int ntris = static_cast<int>(indices.size() / 3);

    rcConfig cfg{};
    // A zero cell size means "derive it": a third of the agent radius, but at least 0.01 so that a
    // zero radius cannot give zero-sized cells. Cell height defaults to half of that.
    cfg.cs = s.cellSize > 0 ? s.cellSize : std::max(0.01f, s.agentRadius / 3.0f);
    cfg.ch = s.cellHeight > 0 ? s.cellHeight : cfg.cs / 2.0f;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    // World sizes become whole cells, rounded so the agent never gets more room than it has:
    // height and radius up, climb down. With cs 0.25 and ch 0.125, a height of 1.8 gives 14.4, so
    // 15; a step of 0.4 gives 3.2, so 3; a radius of 0.6 gives 2.4, so 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.stepHeight / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // In cells; 0 turns off the splitting of long border edges.
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    // Areas are counted in cells, hence the division by the cell's area. Regions below the merge
    // size, 20 square units, are joined to a neighbour where possible; at cs 0.25 that is 20 /
    // 0.0625 = 320 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch * 1.0f;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Room above the highest surface for the agent to stand.
    cfg.bmax[1] += s.agentHeight;
    // The size is rounded to the nearest cell, so geometry narrower than half a cell comes out as
    // 0 and is refused below.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) return failure(error, "the geometry has no extent across");
    // Multiplied as long long because two large int sides could overflow before the comparison.
    if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL)
        return failure(error, "the geometry is too large for one tile at this cell size (" + std::to_string(cfg.width) +
                                  " x " + std::to_string(cfg.height) + " cells)");

    BuildContext ctx;
    auto stepFailed = [&](const char* step) {
        return failure(error, std::string(step) + " failed" + (ctx.messages.empty() ? "" : ": " + ctx.messages));
    };

    Heightfield hf;
    if (!hf.p || !rcCreateHeightfield(&ctx, *hf.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return stepFailed("creating the heightfield");
    // Area 0 is unwalkable. Only triangles that face up and are no steeper than the slope limit
    // get marked, but all of them are rasterised, so walls and ceilings still block.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, indices.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, indices.data(), areas.data(), ntris, *hf.p, cfg.walkableClimb))
        return stepFailed("rasterising");
    // This filter makes low obstacles such as kerbs walkable, while the next two take walkability
    // away at ledges and under low ceilings. Run after them, it could bring back spans they had
    // rejected.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf.p);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf.p);

    Compact chf;
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p, *chf.p))
        return stepFailed("compacting the heightfield");
    // Pulling the walkable area in by the radius lets later queries treat the agent as a point:
    // its centre may follow a mesh edge without the body entering the wall.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p))
        return stepFailed("eroding by the agent radius");
    // Region building grows outward using these distances, so it cannot run without them.
    if (!rcBuildDistanceField(&ctx, *chf.p)) return stepFailed("building the distance field");
    if (!rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return stepFailed("building regions");

    Contours cset;
    if (!cset.p || !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p))
        return stepFailed("building contours");
    PolyMesh pmesh;
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) return stepFailed("building polygons");
    Detail dmesh;
    if (!dmesh.p ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh.p))
        return stepFailed("building the detail mesh");
    if (pmesh.p->npolys == 0) return failure(error, "no walkable surface (check the triangles face up)");
    // Polygon vertex indices are 16-bit and 0xffff marks an empty slot.
    if (pmesh.p->nverts >= 0xffff) return failure(error, "too many polygon vertices for one tile");

    // Recast leaves the flags at zero. Without this the query filter would reject every polygon.
    for (int i = 0; i < pmesh.p->npolys; ++i) pmesh.p->flags[i] = kWalkableFlag;

    dtNavMeshCreateParams params{};
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    // These three are in world units, unlike the cell counts of the same names in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.stepHeight;
    // Polygon vertices are stored as cell counts from bmin, so the bounds, cs and ch must match
    // the ones used for voxelising, or the mesh would end up shifted or scaled.
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return failure(error, "creating the navmesh data failed");

    auto impl = std::make_unique<Impl>();
    impl->settings = s;
    impl->polys = pmesh.p->npolys;
    impl->mesh = dtAllocNavMesh();
    if (!impl->mesh) {
        dtFree(data);
        return failure(error, "out of memory");
    }
    // With DT_TILE_FREE_DATA the mesh owns the buffer once init succeeds, and freeing the mesh
    // frees it. Until then it belongs to this function, so both failure paths release it by hand.
    if (dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return failure(error, "initialising the navmesh failed");
    }
    impl->query = dtAllocNavMeshQuery();
    // Nothing to free by hand here: Impl's destructor releases the query and the mesh along with
    // its data.
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kMaxNodes)))
        return failure(error, "initialising the navmesh query failed");
    impl->filter.setIncludeFlags(0xffff);
    impl->filter.setExcludeFlags(0);
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// Problems in the description are thrown inside the try block and become one failure at its end.
// Only the shape of the data is checked here; ranges of the settings are left to build.
std::unique_ptr<NavMesh> NavMesh::fromJson(std::string_view text, std::string* error) {
    using nlohmann::json;
    // With exceptions turned off, bad syntax gives a discarded value instead of a throw.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return failure(error, "the description is not a JSON object");
    NavBuildSettings settings;
    std::vector<Vec3> verts;
    std::vector<std::int32_t> tris;
    try {
        auto num = [](const json& j, const char* what) {
            if (!j.is_number()) throw std::runtime_error(std::string(what) + " is not a number");
            return j.get<float>();
        };
        auto pair = [&](const json& j, const char* what) {
            if (!j.is_array() || j.size() != 2) throw std::runtime_error(std::string(what) + " is not [x, z]");
            return std::pair<float, float>{num(j[0], what), num(j[1], what)};
        };
        if (auto it = doc.find("settings"); it != doc.end()) {
            if (!it->is_object()) throw std::runtime_error("settings is not an object");
            // Ties each accepted key to its member. Keys left out keep their defaults, and an
            // unknown key is an error, so a misspelt setting does not go unnoticed.
            const std::pair<const char*, float*> fields[] = {
                {"agentRadius", &settings.agentRadius},   {"agentHeight", &settings.agentHeight},
                {"maxSlopeDegrees", &settings.maxSlopeDegrees}, {"stepHeight", &settings.stepHeight},
                {"cellSize", &settings.cellSize},         {"cellHeight", &settings.cellHeight},
                {"minRegionArea", &settings.minRegionArea}, {"maxEdgeLength", &settings.maxEdgeLength},
                {"maxSimplificationError", &settings.maxSimplificationError}};
            for (auto& item : it->items()) {
                const std::string& key = item.key();  // a plain name: lambdas cannot capture a binding in clang 14
                const json& value = item.value();
                auto f = std::find_if(std::begin(fields), std::end(fields), [&](auto& p) { return key == p.first; });
                if (f == std::end(fields)) throw std::runtime_error("unknown setting " + key);
                *f->second = num(value, f->first);
            }
        }
        if (auto it = doc.find("floors"); it != doc.end()) {
            if (!it->is_array()) throw std::runtime_error("floors is not a list");
            for (const auto& floor : *it) {
                if (!floor.is_object() || !floor.contains("min") || !floor.contains("max"))
                    throw std::runtime_error("a floor needs min and max");
                auto [x0, z0] = pair(floor["min"], "min");
                auto [x1, z1] = pair(floor["max"], "max");
                float y = floor.contains("y") ? num(floor["y"], "y") : 0.0f;
                if (!(x0 < x1) || !(z0 < z1)) throw std::runtime_error("a floor's min is not below its max");
                struct Box { float x0, z0, x1, z1; };
                std::vector<Box> holes;
                if (floor.contains("holes")) {
                    if (!floor["holes"].is_array()) throw std::runtime_error("holes is not a list");
                    for (const auto& h : floor["holes"]) {
                        if (!h.is_object() || !h.contains("min") || !h.contains("max"))
                            throw std::runtime_error("a hole needs min and max");
                        auto [hx0, hz0] = pair(h["min"], "min");
                        auto [hx1, hz1] = pair(h["max"], "max");
                        if (!(hx0 < hx1) || !(hz0 < hz1)) throw std::runtime_error("a hole's min is not below its max");
                        holes.push_back({hx0, hz0, hx1, hz1});
                    }
                }
                // Cut the floor along every hole edge into a grid; keep the cells outside the holes.
                std::vector<float> xs{x0, x1}, zs{z0, z1};
                // Clamping keeps a hole that sticks out from adding cuts beyond the floor: a floor
                // from 0 to 10 with a hole from 8 to 12 is cut at 0, 8 and 10.
                for (const auto& h : holes) {
                    xs.insert(xs.end(), {std::clamp(h.x0, x0, x1), std::clamp(h.x1, x0, x1)});
                    zs.insert(zs.end(), {std::clamp(h.z0, z0, z1), std::clamp(h.z1, z0, z1)});
                }
                // Equal cuts, as from holes that share an edge, would make cells of zero width.
                for (auto* v : {&xs, &zs}) {
                    std::sort(v->begin(), v->end());
                    v->erase(std::unique(v->begin(), v->end()), v->end());
                }
                // Earlier floors have already added vertices, so this floor's indices start after
                // them.
                const auto base = static_cast<std::int32_t>(verts.size());
                const auto nx = static_cast<std::int32_t>(xs.size());
                for (float z : zs)
                    for (float x : xs) verts.push_back({x, y, z});
                for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
                    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                        // Each hole edge is also a cut, so a cell lies wholly inside or outside a
                        // hole and its centre decides. A floor from 0 to 10 with a hole from 4 to
                        // 6 on both axes has nine cells; only the one centred on (5, 5) is
                        // dropped, leaving 16 triangles.
                        float cx = (xs[i] + xs[i + 1]) / 2, cz = (zs[j] + zs[j + 1]) / 2;
                        bool inHole = std::any_of(holes.begin(), holes.end(), [&](const Box& h) {
                            return cx > h.x0 && cx < h.x1 && cz > h.z0 && cz < h.z1;
                        });
                        if (inHole) continue;
                        // Vertices lie row by row, nx to a row. With base 0 and nx 4, the cell at
                        // i 1, j 1 has a 5, b 6, c 9 and d 10.
                        auto a = base + static_cast<std::int32_t>(j) * nx + static_cast<std::int32_t>(i);
                        auto b = a + 1, c = a + nx, d = a + nx + 1;
                        // Clockwise seen from above: facing up.
                        tris.insert(tris.end(), {a, c, b, b, c, d});
                    }
                }
            }
        }
        if (doc.contains("vertices") || doc.contains("triangles")) {
            // If only one of the two keys is present, operator[] on the non-const document adds
            // the other as null, which then fails the list check. On a const document a missing
            // key would be undefined behaviour.
            const json& jv = doc["vertices"];
            const json& jt = doc["triangles"];
            if (!jv.is_array() || !jt.is_array()) throw std::runtime_error("vertices and triangles must both be lists");
            const auto base = static_cast<std::int32_t>(verts.size());
            for (const auto& v : jv) {
                if (!v.is_array() || v.size() != 3) throw std::runtime_error("a vertex is not [x, y, z]");
                verts.push_back({num(v[0], "x"), num(v[1], "y"), num(v[2], "z")});
            }
            for (const auto& t : jt) {
                if (!t.is_array() || t.size() != 3) throw std::runtime_error("a triangle is not [a, b, c]");
                for (const auto& i : t) {
                    // Compared as 64-bit before narrowing, so a huge index cannot wrap into range.
                    // The limit is this list's own size, so these triangles cannot refer to floor
                    // vertices.
                    if (!i.is_number_integer() || i.get<std::int64_t>() < 0 ||
                        i.get<std::int64_t>() >= static_cast<std::int64_t>(jv.size()))
                        throw std::runtime_error("a triangle index is out of range");
                    // Indices in the description count from 0 in its own list. After a floor with
                    // 16 vertices, index 2 becomes 18.
                    tris.push_back(base + static_cast<std::int32_t>(i.get<std::int64_t>()));
                }
            }
        }
    } catch (const std::exception& e) {
        return failure(error, std::string("bad description: ") + e.what());
    }
    return build(verts, tris, settings, error);
}

std::unique_ptr<NavMesh> NavMesh::loadAsset(std::string_view relativePath, std::string* error) {
    auto text = Resources::readText(relativePath);
    if (!text) return failure(error, "cannot read " + std::string(relativePath));
    std::string why;
    // The reason is collected locally so that the caller's message can name the asset as well.
    auto mesh = fromJson(*text, &why);
    if (!mesh && error) *error = std::string(relativePath) + ": " + why;
    return mesh;
}

std::optional<Vec3> NavMesh::samplePosition(Vec3 point, float maxDistance) const {
    // The negated test also turns away a NaN distance.
    if (!(maxDistance >= 0) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return std::nullopt;
    std::lock_guard lock(impl_->mutex);
    const float p[3] = {point.x, point.y, point.z};
    // The cap keeps the search box finite, so an infinite maxDistance can be used to mean
    // "anywhere".
    const float d = std::min(maxDistance, 1e6f);
    const float ext[3] = {d, d, d};
    float closest[3], best;
    // The box reaches further at its corners than along its axes: with maxDistance 1, a point
    // offset by 1 on all three axes is about 1.73 away and is refused here.
    if (!impl_->nearest(p, ext, closest, &best) || best > maxDistance) return std::nullopt;
    return toVec(closest);
}

// Walks along the surface from the snapped start until a mesh edge stops it. A start with no
// polygon nearby counts as blocked at once, with t 0 and the hit point at the unsnapped start.
NavRaycastHit NavMesh::raycast(Vec3 from, Vec3 to) const {
    NavRaycastHit hit;
    const float start[3] = {from.x, from.y, from.z};
    std::lock_guard lock(impl_->mutex);
    float snapped[3];
    dtPolyRef startRef = impl_->snap(start, snapped);
    if (!startRef) {
        hit.hitEdge = true;
        hit.t = 0;
        hit.hitPoint = from;
        return hit;
    }
    const float end[3] = {to.x, to.y, to.z};
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    dtStatus st = impl_->query->raycast(startRef, snapped, end, &impl_->filter, &t, normal, path, &n, kMaxPathPolys);
    if (dtStatusFailed(st)) {
        hit.hitEdge = true;
        hit.t = 0;
        hit.hitPoint = toVec(snapped);
        return hit;
    }
    float at[3];
    // Detour reports FLT_MAX when the ray reaches its end unhindered. Otherwise t is the fraction
    // travelled: from x 0 to x 8 with t 0.25, the hit is at x 2.
    if (t == FLT_MAX) {
        hit.t = 1;
        dtVcopy(at, end);
    } else {
        hit.hitEdge = true;
        hit.t = t;
        hit.normal = toVec(normal);
        dtVlerp(at, snapped, end, t);
    }
    // Put the point on the surface of the last polygon the ray crossed.
    float onMesh[3];
    // A corridor that did not fit the array ends before the ray does, so its last polygon is the
    // wrong one for the height; the point is then snapped afresh. Either way only y is replaced,
    // because x and z come from the ray.
    dtPolyRef last = n > 0 && !(st & DT_BUFFER_TOO_SMALL) ? path[n - 1] : 0;
    if (last && dtStatusSucceed(impl_->query->closestPointOnPoly(last, at, onMesh, nullptr))) {
        at[1] = onMesh[1];
    } else if (impl_->snap(at, onMesh)) {
        at[1] = onMesh[1];
    }
    hit.hitPoint = toVec(at);
    // Measured from the snapped start, not from the point the caller passed.
    hit.distance = dist(snapped, at);
    return hit;
}

// The early returns hand back a default NavPath; the status is set only once corners exist.
NavPath NavMesh::calculatePath(Vec3 from, Vec3 to) const {
    NavPath out;
    std::lock_guard lock(impl_->mutex);
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    float sa[3], sb[3];
    dtPolyRef ra = impl_->snap(a, sa), rb = impl_->snap(b, sb);
    if (!ra || !rb) return out;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    dtStatus st = impl_->query->findPath(ra, rb, sa, sb, &impl_->filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return out;
    float endPos[3];
    dtVcopy(endPos, sb);
    // When the target cannot be reached, findPath still succeeds with a corridor to the polygon
    // nearest to it. The target then lies outside that corridor, so the path is aimed at the
    // closest point on its last polygon.
    bool partial = polys[npolys - 1] != rb;
    if (partial) impl_->query->closestPointOnPoly(polys[npolys - 1], sb, endPos, nullptr);
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    // Pulls the corridor tight into the few points where the route bends, start and end included.
    if (dtStatusFailed(impl_->query->findStraightPath(sa, endPos, polys, npolys, corners, nullptr, nullptr, &ncorners,
                                                      kMaxCorners)))
        return out;
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    for (int i = 0; i < ncorners; ++i) out.corners.push_back(toVec(corners + 3 * i));
    return out;
}

// Read without the lock, as is settings, because neither value changes after build.
int NavMesh::polygonCount() const { return impl_->polys; }
const NavBuildSettings& NavMesh::settings() const { return impl_->settings; }

namespace {
std::mutex g_currentMutex;
std::shared_ptr<NavMesh> g_current;
}  // namespace

// The replaced mesh is destroyed here unless someone still holds a pointer to it.
void NavMesh::setCurrent(std::shared_ptr<NavMesh> mesh) {
    std::lock_guard lock(g_currentMutex);
    g_current = std::move(mesh);
}

// Returns a shared copy, so a caller can finish its queries even if the current mesh is replaced
// meanwhile. Null when none is set.
std::shared_ptr<NavMesh> NavMesh::current() {
    std::lock_guard lock(g_currentMutex);
    return g_current;
}

// A partial path counts as success, so true does not promise that the target can be reached. On
// failure the old path is cleared, but destination still holds the new target.
bool NavMeshAgent::setDestination(const NavMesh& mesh, Vec3 from, Vec3 target) {
    destination = target;
    NavPath p = mesh.calculatePath(from, target);
    if (p.status == NavPathStatus::Invalid) {
        path.clear();
        return false;
    }
    path = std::move(p.corners);
    return true;
}

}  // namespace eng
