#pragma once
// Registers the battle's component types by name for scenes and prefabs (idempotent), together with
// the engine components its scenes use.
void registerBattleTypes();
