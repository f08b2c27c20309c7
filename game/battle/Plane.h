#pragma once
// The plane rage skill (the scene object "plane"). Sent "startMove", it flies along the lane by
// `speed` per physics step and drops a bomb ("airbomb") every 25th step. Turns are tested only at
// drops: past x 4, or about to pass its start position leftwards, it turns round; at the third turn
// it is put back at its start position and the run ends (a last bomb and one more step follow).
// The speed keeps its sign across runs, so each run starts opposite to the previous one.
#include <cstdint>

#include "engine/core/Core.h"

class Plane : public eng::Component {
public:
    eng::Vec3 startPos;                 // position at start-up: turning line and reset point
    bool canmove = false;               // a run is under way
    eng::Ref<eng::GameObject> airbomb;  // the bomb template, the scene object "airbomb"
    float speed = 0.1f;
    std::int32_t gap = 25;              // physics steps left until the next drop
    std::int32_t nTime = 0;             // turns made in the current run

    static constexpr std::int32_t kDropGap = 25;
    static constexpr float kRightTurn = 4.0f;
    static constexpr std::int32_t kTurnsPerRun = 3;

    static void describe(eng::TypeBuilder<Plane>& t) {
        t.field("startPos", &Plane::startPos)
            .field("canmove", &Plane::canmove)
            .field("airbomb", &Plane::airbomb)
            .field("speed", &Plane::speed)
            .field("gap", &Plane::gap)
            .field("nTime", &Plane::nTime);
        t.handler("startMove", &Plane::startMove);
    }

    void start() override;
    void startMove();
    void fixedUpdate() override;

private:
    void drop();
    bool warned_ = false;
};
