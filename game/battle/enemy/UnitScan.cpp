/*
 * Wraps the physics area query and the small lookups that unit code shares. Every query here
 * refills one scratch list, which the templates in the header walk; farthestInLastArea reads it
 * without a new query, so it must follow the query it means, with no other in between.
 */
#include "game/battle/enemy/UnitScan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/fx/ParticleSystem.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Renderer.h"
#include "game/battle/GameManager.h"

namespace unitscan {

using namespace eng;

namespace {
std::vector<Collider2D*>& colliderScratch() {
    static std::vector<Collider2D*> v;
    return v;
}
}  // namespace

namespace detail {
const std::vector<Collider2D*>& overlapping(Vec2 cornerA, Vec2 cornerB) {
    auto& hits = colliderScratch();
    Physics2D::overlapAreaAll(cornerA, cornerB, hits);
    return hits;
}

const std::vector<Collider2D*>& lastOverlapping() { return colliderScratch(); }

float distanceSq(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    // Squared distance is enough for comparing and saves the root.
    float r = d.x * d.x + d.y * d.y + d.z * d.z;
    // A position that is not a number is farther than any other.
    return std::isnan(r) ? INFINITY : r;
}
}  // namespace detail

const std::vector<GameObject*>& collidersInArea(Vec2 cornerA, Vec2 cornerB) {
    // A second list, apart from the scratch one; the query still replaces what lastOverlapping
    // returns.
    static std::vector<GameObject*> out;
    auto& hits = colliderScratch();
    Physics2D::overlapAreaAll(cornerA, cornerB, hits);
    out.clear();
    for (Collider2D* c : hits) out.push_back(&c->gameObject());
    return out;
}

int compareByDistance(const Vec3& from, const GameObject* a, const GameObject* b) {
    // Both objects must exist: neither pointer is tested. Equal distances give -1, whichever
    // object comes first.
    float da = Vec3::distance(a->transform().position(), from);
    float db = Vec3::distance(b->transform().position(), from);
    return da > db ? 1 : -1;
}

void setParticleOrder(GameObject* root, int order) {
    if (!root) return;
    for (ParticleSystem* ps : root->getComponentsInChildren<ParticleSystem>(true)) ps->sortingOrder = order;
}

Renderer* rendererOf(GameObject* object) { return object ? object->getComponent<Renderer>() : nullptr; }

void playSfx(std::string_view name) {
    if (name.empty()) return;
    GameManager::getInstance().playSfx(std::string(name));
}

// With base 1000001, y 1.234 gives 999878 and y -0.5 gives 1000051, so lower units get the higher
// order.
int sortingOrderAt(int base, float y) { return base - static_cast<int>(std::trunc(y * 100.0f)); }

}  // namespace unitscan
