#pragma once
// What the unit scans of enemies and heroes share: the area query, the ordering of its results by
// distance from the scanning unit, and small lookups every unit kind makes.
#include <string_view>
#include <vector>

#include "engine/core/Core.h"

namespace eng {
class Renderer;
}

namespace unitscan {

// The objects of the colliders that overlap the axis-aligned box with the two corners (an object
// with several colliders comes once per collider), ordered by ascending distance from `from`
// (three-dimensional distance between positions). The ordering is strict: equal distances come in
// any order. The returned list is reused by the next call (main thread only), so read it before
// scanning again.
const std::vector<eng::GameObject*>& objectsInArea(eng::Vec2 cornerA, eng::Vec2 cornerB, const eng::Vec3& from);

// Every object whose collider overlaps the box, once per collider, in query order (no ordering).
// Reused by the next call, like objectsInArea.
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
