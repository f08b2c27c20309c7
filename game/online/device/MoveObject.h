#pragma once
// Moves its object along its own x axis while an arrow key is held: up moves right, down moves
// left (up wins when both are held), `moveSpeed` units per second of game time.
#include "engine/core/Core.h"

class MoveObject : public eng::Component {
public:
    float moveSpeed = 50;

    static void describe(eng::TypeBuilder<MoveObject>& t) { t.field("moveSpeed", &MoveObject::moveSpeed); }

    void update() override;
};
