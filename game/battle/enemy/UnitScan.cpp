/*
 * Wraps the physics area queries and the small component lookups that enemy and hero units share,
 * keeping no state between calls except the reused list that collidersInArea() returns.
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

GameObject* nearestInArea(Vec2 cornerA, Vec2 cornerB, const Vec3& from, std::string_view tag, ObjectTest accept) {
    return Physics2D::nearestInArea(cornerA, cornerB, from, tag, accept);
}

GameObject* farthestInArea(Vec2 cornerA, Vec2 cornerB, const Vec3& from, std::string_view tag, ObjectTest accept) {
    return Physics2D::farthestInArea(cornerA, cornerB, from, tag, accept);
}

const std::vector<GameObject*>& collidersInArea(Vec2 cornerA, Vec2 cornerB) {
    // Static lists keep their capacity from call to call, so they stop allocating once the largest
    // result has been seen.
    static std::vector<GameObject*> out;
    static std::vector<Collider2D*> hits;
    Physics2D::overlapAreaAll(cornerA, cornerB, hits);
    out.clear();
    for (Collider2D* c : hits) out.push_back(&c->gameObject());
    return out;
}

int compareByDistance(const Vec3& from, const GameObject* a, const GameObject* b) {
    float da = Vec3::distance(a->transform().position(), from);
    float db = Vec3::distance(b->transform().position(), from);
    // Equal distances give -1 in either argument order; 0 is not a possible result.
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

// Lower units get higher orders: with base 1000001, y -1.25 gives 1000126 and y 1.25 gives 999876.
int sortingOrderAt(int base, float y) { return base - static_cast<int>(std::trunc(y * 100.0f)); }

}  // namespace unitscan
