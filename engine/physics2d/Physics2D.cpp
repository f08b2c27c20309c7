/*
 * Checks arguments for the static Physics2D calls and forwards them to the World2D singleton,
 * which holds the settings, the bodies and the colliders. Settings changes are stored first and
 * then pushed: applyGravity follows a new gravity, refilterAll a change to the layer masks.
 * Overlap queries build a Box2D shape with its transform and pass one of two output pointers, a
 * list for the All forms or a single collider for the others. Ray and line casts are circle casts
 * of radius 0 and end in World2D::cast.
 */
#include "engine/physics2d/Physics2D.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Reflection.h"
#include "engine/physics2d/World2D.h"

namespace eng {
namespace {
using detail::World2D;

bool validLayer(int l) { return l >= 0 && l < 32; }

// Returns true when the call must be dropped, so callers return at once on true. Calls that take a
// single layer pass 0 as the second one, which is valid, and so the log shows that 0 too.
bool refuseLayers(const char* what, int a, int b) {
    if (validLayer(a) && validLayer(b)) return false;
    Log::error(std::string("Physics2D::") + what + ": layers must be 0..31 (got " + std::to_string(a) + ", " +
               std::to_string(b) + ")");
    return true;
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool refuseQuery(const char* what, bool ok) {
    if (ok) return false;
    Log::error(std::string("Physics2D::") + what + ": non-finite or negative arguments; no results");
    return true;
}

// Query shapes. SetAsBox needs positive extents; a box of zero size is a segment or a point, which
// a hair-thin box stands in for.
b2PolygonShape boxShape(Vec2 size, Vec2 centre, float angleDeg, b2Transform& xf) {
    b2PolygonShape p;
    // SetAsBox takes half extents. A size of (2, 0) gives hx = 1 and hy = 0.000001, and the sign
    // is dropped, so (-2, 0) gives the same box.
    float hx = std::max(std::fabs(size.x) * 0.5f, 1e-6f), hy = std::max(std::fabs(size.y) * 0.5f, 1e-6f);
    p.SetAsBox(hx, hy);
    xf.Set(b2Vec2(centre.x, centre.y), angleDeg * kDeg2Rad);
    return p;
}

}  // namespace

// ---- RaycastHit2D, Collision2D ----

Rigidbody2D* RaycastHit2D::rigidbody() const {
    Collider2D* c = collider.get();
    // attachedRigidbody syncs the collider, so this is its body now, not necessarily the one it
    // had when the cast ran.
    return c ? c->attachedRigidbody() : nullptr;
}
GameObject* RaycastHit2D::gameObject() const {
    Collider2D* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    Collider2D* c = collider.get();
    return c ? &c->transform() : nullptr;
}

// A collider that is no longer alive counts as none. alive() is itself called through the plain
// pointer, so this holds only while the pointer is valid.
GameObject* Collision2D::gameObject() const { return collider && collider->alive() ? &collider->gameObject() : nullptr; }
Transform* Collision2D::transform() const { return collider && collider->alive() ? &collider->transform() : nullptr; }
void Collision2D::setContacts(const ContactPoint2D* points, int count) {
    // Counts outside 0 to 2 are clamped: 5 copies two points and -1 copies none, in which case
    // points is not read and may be null. Entries beyond the new count keep their old values, so
    // readers must go by contactCount.
    contactCount_ = count < 0 ? 0 : (count > kMaxContacts ? kMaxContacts : count);
    for (int i = 0; i < contactCount_; ++i) contacts_[i] = points[i];
}

// ---- settings ----

Vec2 Physics2D::gravity() { return World2D::get().settings().gravity; }

void Physics2D::setGravity(Vec2 g) {
    if (!finite(g)) {
        Log::error("Physics2D::setGravity: gravity must be finite; ignored");
        return;
    }
    World2D& w = World2D::get();
    w.settings().gravity = g;
    w.applyGravity();
}

bool Physics2D::queriesHitTriggers() { return World2D::get().settings().queriesHitTriggers; }
// This flag and queriesStartInColliders are only stored, with no push into the world, unlike
// gravity and the layer masks.
void Physics2D::setQueriesHitTriggers(bool on) { World2D::get().settings().queriesHitTriggers = on; }
bool Physics2D::queriesStartInColliders() { return World2D::get().settings().queriesStartInColliders; }
void Physics2D::setQueriesStartInColliders(bool on) { World2D::get().settings().queriesStartInColliders = on; }
int Physics2D::velocityIterations() { return World2D::get().settings().velocityIterations; }
int Physics2D::positionIterations() { return World2D::get().settings().positionIterations; }

void Physics2D::setIterations(int velocity, int position) {
    if (velocity < 1 || position < 1) {
        Log::error("Physics2D::setIterations: iterations must be at least 1; ignored");
        return;
    }
    World2D::get().settings().velocityIterations = velocity;
    World2D::get().settings().positionIterations = position;
}

void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
    if (refuseLayers("ignoreLayerCollision", a, b)) return;
    // masks[a] holds one bit for each layer that a collides with, and a pair is written on both
    // sides. Ignoring 3 and 5 clears bit 5 of m[3] and bit 3 of m[5]; with a equal to b both lines
    // touch the same bit.
    auto& m = World2D::get().settings().masks;
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    World2D::get().refilterAll();
}

bool Physics2D::getIgnoreLayerCollision(int a, int b) {
    // A bad layer gives false, the same answer as for two layers that do collide; only the log
    // tells them apart.
    if (refuseLayers("getIgnoreLayerCollision", a, b)) return false;
    return !World2D::get().layersCollide(a, b);
}

std::int32_t Physics2D::getLayerCollisionMask(int layer) {
    if (refuseLayers("getLayerCollisionMask", layer, 0)) return 0;
    // The cast keeps the bits, so a layer that collides with all 32 reads as -1.
    return static_cast<std::int32_t>(World2D::get().settings().masks[layer]);
}

// Replaces the whole row of the layer, zeros included, and mirrors it into the other rows. Mask 1
// for layer 3 leaves it colliding with layer 0 alone: m[0] gains bit 3, and the other rows lose
// it.
void Physics2D::setLayerCollisionMask(int layer, std::int32_t mask) {
    if (refuseLayers("setLayerCollisionMask", layer, 0)) return;
    auto& m = World2D::get().settings().masks;
    auto um = static_cast<std::uint32_t>(mask);
    for (int other = 0; other < 32; ++other) {  // the matrix stays symmetric
        bool on = (um >> other) & 1u;
        if (on) {
            m[layer] |= 1u << other;
            m[other] |= 1u << layer;
        } else {
            m[layer] &= ~(1u << other);
            m[other] &= ~(1u << layer);
        }
    }
    World2D::get().refilterAll();
}

void Physics2D::resetSettings() {
    World2D& w = World2D::get();
    w.settings() = detail::Settings2D{};
    w.applyGravity();
    w.refilterAll();
}

// Works on a copy and installs it only after the last key has passed, so a failure at any point
// leaves the live settings untouched. The copy starts from the current settings, not the defaults:
// keys that are absent keep their values, and {} changes nothing.
bool Physics2D::loadSettings(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) {
        std::string msg = "Physics2D settings: " + why;
        Log::error(msg);
        if (error) *error = msg;
        return false;
    };
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("the settings must be a JSON object");

    detail::Settings2D s = World2D::get().settings();
    auto number = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
    auto layerOf = [](const nlohmann::json& v, int& out) {
        if (!v.is_number_integer()) return false;
        auto l = v.get<std::int64_t>();
        // The range is tested on the 64-bit value, since narrowing first could turn 4294967299
        // into layer 3.
        if (l < 0 || l > 31) return false;
        out = static_cast<int>(l);
        return true;
    };
    // nlohmann::json keeps object keys sorted, so their order in the text does not matter.
    // ignoreLayerCollisions is applied before layerCollisionMasks, and where both cover a pair of
    // layers the masks win.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "gravity") {
            if (!v.is_array() || v.size() != 2 || !number(v[0]) || !number(v[1]))
                return fail("\"gravity\" must be an array of two numbers");
            s.gravity = {v[0].get<float>(), v[1].get<float>()};
        } else if (key == "queriesHitTriggers" || key == "queriesStartInColliders") {
            if (!v.is_boolean()) return fail("\"" + key + "\" must be true or false");
            (key == "queriesHitTriggers" ? s.queriesHitTriggers : s.queriesStartInColliders) = v.get<bool>();
        } else if (key == "velocityIterations" || key == "positionIterations") {
            if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 1000)
                return fail("\"" + key + "\" must be an integer from 1 to 1000");
            (key == "velocityIterations" ? s.velocityIterations : s.positionIterations) = v.get<int>();
        } else if (key == "ignoreLayerCollisions") {
            if (!v.is_array()) return fail("\"ignoreLayerCollisions\" must be an array of [layerA, layerB] pairs");
            // Pairs only clear bits. A pair ignored earlier stays ignored when it is left out of
            // this list, since the copy began with it.
            for (std::size_t i = 0; i < v.size(); ++i) {
                int a = 0, b = 0;
                if (!v[i].is_array() || v[i].size() != 2 || !layerOf(v[i][0], a) || !layerOf(v[i][1], b))
                    return fail("\"ignoreLayerCollisions\"[" + std::to_string(i) + "] must be two layers from 0 to 31");
                s.masks[a] &= ~(1u << b);
                s.masks[b] &= ~(1u << a);
            }
        } else if (key == "layerCollisionMasks") {
            if (!v.is_object()) return fail("\"layerCollisionMasks\" must map layers to masks");
            // Each entry rewrites its layer's full row and the mirrored column, so a later entry
            // overrides an earlier one on the bit they share. Keys sort as text, which puts "10"
            // before "2".
            for (auto m = v.begin(); m != v.end(); ++m) {
                int layer = -1;
                try {
                    std::size_t used = 0;
                    // stoi stops at the first character that is not part of the number. For "3x"
                    // it returns 3 with used = 1, and the length test turns that into -1; text
                    // without a number, or with one out of range, throws and ends the same way.
                    layer = std::stoi(m.key(), &used);
                    if (used != m.key().size()) layer = -1;
                } catch (...) {
                    layer = -1;
                }
                if (layer < 0 || layer > 31) return fail("\"layerCollisionMasks\": \"" + m.key() + "\" is not a layer from 0 to 31");
                if (!m.value().is_number_integer()) return fail("\"layerCollisionMasks\".\"" + m.key() + "\" must be an integer mask");
                // Going through 64 bits allows both spellings of a full mask: -1 and 4294967295
                // each give 32 set bits.
                auto um = static_cast<std::uint32_t>(m.value().get<std::int64_t>());
                for (int other = 0; other < 32; ++other) {
                    if ((um >> other) & 1u) {
                        s.masks[layer] |= 1u << other;
                        s.masks[other] |= 1u << layer;
                    } else {
                        s.masks[layer] &= ~(1u << other);
                        s.masks[other] &= ~(1u << layer);
                    }
                }
            }
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    World2D& w = World2D::get();
    w.settings() = s;
    w.applyGravity();
    w.refilterAll();
    return true;
}

bool Physics2D::loadSettingsFile(std::string_view assetPath, std::string* error) {
    std::optional<std::string> text = Resources::readText(assetPath);
    if (!text) {
        std::string msg = "Physics2D settings: cannot read \"" + std::string(assetPath) + "\"";
        Log::error(msg);
        if (error) *error = msg;
        return false;
    }
    return loadSettings(*text, error);
}

void Physics2D::syncTransforms() { World2D::get().syncAll(true); }

std::size_t Physics2D::bodyCount() { return World2D::get().bodyCount(); }
std::size_t Physics2D::colliderCount() { return World2D::get().colliderCount(); }

// ---- overlaps ----

int Physics2D::overlapBoxAll(Vec2 centre, Vec2 size, float angle, std::vector<Collider2D*>& results, std::int32_t mask) {
    // Clearing comes before the check, so a refused query leaves an empty list rather than the
    // caller's old results. A vector reused from call to call keeps its capacity, which the form
    // that returns a new one cannot offer.
    results.clear();
    if (refuseQuery("overlapBox", finite(centre) && finite(size) && std::isfinite(angle))) return 0;
    b2Transform xf;
    b2PolygonShape box = boxShape(size, centre, angle, xf);
    return World2D::get().overlapShape(box, xf, mask, &results, nullptr);
}

Collider2D* Physics2D::overlapBox(Vec2 centre, Vec2 size, float angle, std::int32_t mask) {
    if (refuseQuery("overlapBox", finite(centre) && finite(size) && std::isfinite(angle))) return nullptr;
    b2Transform xf;
    b2PolygonShape box = boxShape(size, centre, angle, xf);
    Collider2D* first = nullptr;
    World2D::get().overlapShape(box, xf, mask, nullptr, &first);
    return first;
}

std::vector<Collider2D*> Physics2D::overlapBoxAll(Vec2 centre, Vec2 size, float angle, std::int32_t mask) {
    std::vector<Collider2D*> out;
    overlapBoxAll(centre, size, angle, out, mask);
    return out;
}

int Physics2D::overlapAreaAll(Vec2 a, Vec2 b, std::vector<Collider2D*>& results, std::int32_t mask) {
    // Any two opposite corners will do. (4, 1) and (0, 3) give lo (0, 1) and hi (4, 3), so the
    // centre is (2, 2) and the size (4, 2).
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    return overlapBoxAll((lo + hi) * 0.5f, hi - lo, 0, results, mask);
}

Collider2D* Physics2D::overlapArea(Vec2 a, Vec2 b, std::int32_t mask) {
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    return overlapBox((lo + hi) * 0.5f, hi - lo, 0, mask);
}

std::vector<Collider2D*> Physics2D::overlapAreaAll(Vec2 a, Vec2 b, std::int32_t mask) {
    std::vector<Collider2D*> out;
    overlapAreaAll(a, b, out, mask);
    return out;
}

namespace {
// Turns the corners into a box without rotation and leaves the tag, the accept test and the choice
// by distance to World2D. A refused box is logged under the name overlapBox and gives null, as
// finding nothing would.
GameObject* pickInArea(Vec2 a, Vec2 b, const Vec3& from, std::string_view tag, const ObjectTest& accept, std::int32_t mask,
                       bool farthest) {
    // The same box as overlapAreaAll's, so the same colliders count.
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    Vec2 centre = (lo + hi) * 0.5f, size = hi - lo;
    if (refuseQuery("overlapBox", finite(centre) && finite(size))) return nullptr;
    b2Transform xf;
    b2PolygonShape box = boxShape(size, centre, 0, xf);
    return World2D::get().pickInArea(box, xf, from, tag, accept, mask, farthest);
}
}  // namespace

GameObject* Physics2D::nearestInArea(Vec2 cornerA, Vec2 cornerB, const Vec3& from, std::string_view tag, ObjectTest accept,
                                     std::int32_t mask) {
    return pickInArea(cornerA, cornerB, from, tag, accept, mask, false);
}

GameObject* Physics2D::farthestInArea(Vec2 cornerA, Vec2 cornerB, const Vec3& from, std::string_view tag, ObjectTest accept,
                                      std::int32_t mask) {
    return pickInArea(cornerA, cornerB, from, tag, accept, mask, true);
}

Physics2D::PickStats Physics2D::pickStats() { return World2D::get().pickStats(); }
Physics2D::StepStats Physics2D::stepStats() { return World2D::get().stepStats(); }

int Physics2D::overlapCircleAll(Vec2 centre, float radius, std::vector<Collider2D*>& results, std::int32_t mask) {
    results.clear();
    // A radius of 0 is allowed and a negative one refused, while a box just drops the sign of its
    // size.
    if (refuseQuery("overlapCircle", finite(centre) && std::isfinite(radius) && radius >= 0)) return 0;
    b2CircleShape c;
    c.m_radius = radius;
    b2Transform xf(b2Vec2(centre.x, centre.y), b2Rot(0));
    return World2D::get().overlapShape(c, xf, mask, &results, nullptr);
}

Collider2D* Physics2D::overlapCircle(Vec2 centre, float radius, std::int32_t mask) {
    if (refuseQuery("overlapCircle", finite(centre) && std::isfinite(radius) && radius >= 0)) return nullptr;
    b2CircleShape c;
    c.m_radius = radius;
    b2Transform xf(b2Vec2(centre.x, centre.y), b2Rot(0));
    Collider2D* first = nullptr;
    World2D::get().overlapShape(c, xf, mask, nullptr, &first);
    return first;
}

std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 centre, float radius, std::int32_t mask) {
    std::vector<Collider2D*> out;
    overlapCircleAll(centre, radius, out, mask);
    return out;
}

int Physics2D::overlapPointAll(Vec2 point, std::vector<Collider2D*>& results, std::int32_t mask) {
    results.clear();
    if (refuseQuery("overlapPoint", finite(point))) return 0;
    return World2D::get().overlapPoint(point, mask, &results, nullptr);
}

Collider2D* Physics2D::overlapPoint(Vec2 point, std::int32_t mask) {
    if (refuseQuery("overlapPoint", finite(point))) return nullptr;
    Collider2D* first = nullptr;
    World2D::get().overlapPoint(point, mask, nullptr, &first);
    return first;
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 point, std::int32_t mask) {
    std::vector<Collider2D*> out;
    overlapPointAll(point, out, mask);
    return out;
}

// ---- casts ----

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance, std::int32_t mask) {
    return circleCast(origin, 0, direction, distance, mask);
}

int Physics2D::raycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& results,
                          std::int32_t mask) {
    return circleCastAll(origin, 0, direction, distance, results, mask);
}

std::vector<RaycastHit2D> Physics2D::raycastAll(Vec2 origin, Vec2 direction, float distance, std::int32_t mask) {
    std::vector<RaycastHit2D> out;
    circleCastAll(origin, 0, direction, distance, out, mask);
    return out;
}

RaycastHit2D Physics2D::linecast(Vec2 start, Vec2 end, std::int32_t mask) {
    // The direction is not normalised here; its length goes along as the distance. From (1, 1) to
    // (4, 5) the direction is (3, 4) and the distance 5. Equal ends give a zero direction and a
    // distance of 0, which is left to cast.
    return circleCast(start, 0, end - start, (end - start).length(), mask);
}

std::vector<RaycastHit2D> Physics2D::linecastAll(Vec2 start, Vec2 end, std::int32_t mask) {
    std::vector<RaycastHit2D> out;
    circleCastAll(start, 0, end - start, (end - start).length(), out, mask);
    return out;
}

RaycastHit2D Physics2D::circleCast(Vec2 origin, float radius, Vec2 direction, float distance, std::int32_t mask) {
    RaycastHit2D best;
    // best keeps its default state when cast writes no hit, and the arguments arrive there as
    // given.
    World2D::get().cast(origin, radius, direction, distance, mask, nullptr, &best);
    return best;
}

int Physics2D::circleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                             std::vector<RaycastHit2D>& results, std::int32_t mask) {
    results.clear();
    return World2D::get().cast(origin, radius, direction, distance, mask, &results, nullptr);
}

std::vector<RaycastHit2D> Physics2D::circleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   std::int32_t mask) {
    std::vector<RaycastHit2D> out;
    circleCastAll(origin, radius, direction, distance, out, mask);
    return out;
}

// ---- registration ----

void registerPhysics2DTypes() {
    // Collider2D has a pure virtual localShape and cannot be created, so only the concrete
    // colliders are registered.
    registerComponent<Rigidbody2D>("Rigidbody2D");
    registerComponent<BoxCollider2D>("BoxCollider2D");
    registerComponent<CircleCollider2D>("CircleCollider2D");
    World2D::get();  // installs the physics step and the reset hook
}

}  // namespace eng
