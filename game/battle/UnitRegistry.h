#pragma once
// Registers the battle's unit, skill and projectile component types by name for scenes and prefabs
// (idempotent): the enemy kinds, the hero kinds, attackDetecetor, the tank, the plane, the wind and
// their projectiles.
void registerUnitTypes();
