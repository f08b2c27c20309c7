#pragma once
// Registers the app shell's components for scene data.
void registerShellTypes();
