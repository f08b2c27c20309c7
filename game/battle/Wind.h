#pragma once
// The enemies' wind spell (the scene object "wind", with a trigger collider). Sent "startMove" by
// the spawner, it sweeps left from its start position by 0.02 per physics step until it passes
// x -5. Every collider tagged "Player" that enters its area is hurt by 120, sweeping or idle. A
// start more than one unit into a sweep that has not ended is ignored; any other start puts it
// back at its start position.
#include <cstdint>

#include "engine/core/Core.h"

class Wind : public eng::Component {
public:
    eng::Vec3 startPos;   // position at start-up
    bool canMove = false; // a sweep is under way

    static constexpr float kStep = -0.02f;
    static constexpr float kEnd = -5.0f;
    static constexpr std::int32_t kDamage = 120;

    static void describe(eng::TypeBuilder<Wind>& t) {
        t.field("startPos", &Wind::startPos).field("canMove", &Wind::canMove);
        t.handler("startMove", &Wind::startMove);
    }

    void start() override;
    void startMove();
    void fixedUpdate() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;
};
