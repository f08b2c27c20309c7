#pragma once
// Names the online services' components for scenes (chat, popups, device reports).
void registerOnlineTypes();
