#pragma once
// Registers the dialogue display (and the engine's dialogue-tree runtime) for scene data.
void registerDialogueDisplayTypes();
