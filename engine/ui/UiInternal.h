#pragma once
// Shared between the UI's own .cpp files.
#include <vector>

#include "engine/core/Core.h"

namespace eng::detail {

// Every element taking presses at a screen point, topmost first (runs the UI pass first when it
// has not run this frame).
void uiRaycastAll(Vec2 screen, std::vector<GameObject*>& out);

}  // namespace eng::detail
