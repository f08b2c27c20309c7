#pragma once
// What the unit scans of enemies and heroes share: the area query, the ordering of its results by
// distance from the scanning unit, and small lookups every unit kind makes.
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"

namespace eng {
class Renderer;
}

namespace unitscan {

// The nearest object tagged `tag` (three-dimensional distance between positions from `from`)
// among those whose collider overlaps the axis-aligned box with the two corners and that `accept`
// takes; null when none does. This is what walking the area query's results in ascending distance
// and stopping at the first accepted one gives, equal distances in the query's order
// (Physics2D::nearestInArea: the physics world keeps each tag's colliders sorted along the lane,
// so a crowded front costs the nearest few units, not every collider in the box). `accept` is
// called for candidates in no particular order and must not run game code.
eng::GameObject* nearestInArea(eng::Vec2 cornerA, eng::Vec2 cornerB, const eng::Vec3& from, std::string_view tag,
                               eng::ObjectTest accept = {});

// The farthest object tagged `tag` from `from` among those whose collider overlaps the box and
// that `accept` takes; null when none does.
eng::GameObject* farthestInArea(eng::Vec2 cornerA, eng::Vec2 cornerB, const eng::Vec3& from, std::string_view tag,
                                eng::ObjectTest accept = {});

// Every object whose collider overlaps the box, once per collider, in query order (no ordering).
// The list is reused by the next query (main thread only), so read or copy it before querying again.
const std::vector<eng::GameObject*>& collidersInArea(eng::Vec2 cornerA, eng::Vec2 cornerB);

// 1 when `a` is farther from `from` than `b`, else -1 (the units' CompareCondition).
int compareByDistance(const eng::Vec3& from, const eng::GameObject* a, const eng::GameObject* b);

// Sets the sorting order of every particle system under `root`, inactive ones included.
void setParticleOrder(eng::GameObject* root, int order);

// The renderer on `object` (a particle system or a sprite), or null.
eng::Renderer* rendererOf(eng::GameObject* object);

// Plays a sound effect by name through the game's audio front; an empty name plays nothing.
void playSfx(std::string_view name);

// The sorting order of a unit at height y: base minus y x 100, truncated toward zero.
int sortingOrderAt(int base, float y);

}  // namespace unitscan
