#pragma once
// The shared runtime services' component types, registered by name for scenes and prefabs.

// Registers every component type of game/shared. Idempotent.
void registerSharedTypes();
