#pragma once
// The game's component types, registered by name so that scenes and prefabs can name them.

// Registers every game component type with the engine's type registry. Idempotent: the app calls it
// once at start-up, and tests may call it again.
void registerGameTypes();
