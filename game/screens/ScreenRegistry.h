#pragma once
// The screen and HUD components, registered by name for scenes and prefabs.
void registerScreenTypes();
