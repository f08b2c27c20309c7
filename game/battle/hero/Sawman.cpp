/*
 * Sets the kind's values and steers its patrol by flipping the sign of `speed`.
 */
#include "game/battle/hero/Sawman.h"

using namespace eng;

void Sawman::initOther() {
    hp = 500;
    damage = 50;
    speed = 0.01f;
    detectDis = 1.2f;
    dieScore = 2000;
    attackSFX = "saw";
    startSFX = "bigmancome";
}

void Sawman::otherUpdate() {
    float x = transform().position().x;
    // An even `cn` means walking right, so each end turns the hero once: at x 2.995 with speed
    // 0.01 the next step would pass 3, and speed becomes -0.01.
    if (x + speed > kRightTurn && cn % 2 == 0) {
        speed = -speed;
        cn += 1;
    }
    if (x + speed < kLeftTurn && cn % 2 != 0) {
        speed = -speed;
        cn += 1;
    }
    Vec3 s = transform().localScale();
    s.x = speed >= 0 ? 1.0f : -1.0f;
    transform().setLocalScale(s);
}
