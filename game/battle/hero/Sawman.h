#pragma once
// Hero kind 5 ("sawman"), the big one: patrols the lane between x -2 and x 3 as long as it lives,
// turning at each end (its scan looks in its walking direction), and faces where it walks.
#include "game/battle/hero/HeroBase.h"

class Sawman : public HeroBase {
public:
    bool canDir = false;   // not used
    std::int32_t cn = 0;   // turns made so far

    static constexpr float kRightTurn = 3.0f;
    static constexpr float kLeftTurn = -2.0f;

    static void describe(eng::TypeBuilder<Sawman>& t) {
        t.base<HeroBase>();
        t.field("canDir", &Sawman::canDir).field("cn", &Sawman::cn);
    }

    void initOther() override;
    void otherUpdate() override;
};
