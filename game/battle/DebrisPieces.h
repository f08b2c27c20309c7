#pragma once
// What the debris components share: finding their pieces and throwing them.
#include <string>

#include "engine/core/Core.h"

namespace debris {

// The child `name` of `owner`, made a dynamic body; null (logged) when missing.
eng::GameObject* takePiece(eng::Component& owner, const std::string& name);
// A force on the piece's body for one physics step, at the world point (0, 0).
void push(eng::GameObject* piece, eng::Vec2 force);

}  // namespace debris
