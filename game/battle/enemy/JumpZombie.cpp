/*
 * Adds leaps to the walk: otherUpdate decides on a leap, jump records the start height, and the
 * same step already makes the first move of the arc.
 */
#include "game/battle/enemy/JumpZombie.h"

#include "engine/base/Random.h"

using namespace eng;

void JumpZombie::initOther() {
    speed = -0.03f;
    detectDis = 0.2f;
    dieCoin = 50;
    dieRage = 30;
    dieScore = 200;
    hp = 100;
}

void JumpZombie::jump() {
    cEnemy = nullptr;
    isJump = true;
    jumpStartY = transform().position().y;
    jumpYspd = 0.12f;
}

void JumpZombie::otherUpdate() {
    // The draw is made only while a target is held, before the other conditions.
    if (cEnemy && Random::Range(1, 100) >= 11 && !isJump && transform().position().x > kJumpLine) jump();
    if (isJump) {
        moveBy(speed, jumpYspd);
        jumpYspd -= 0.01f;
        // The fall ends at a step of -0.1, about 0.23 above the start (0.78 up, 0.55 down), so the
        // height is then set back exactly.
        if (jumpYspd < -0.1f) {
            isJump = false;
            Vec3 p = transform().position();
            transform().setPosition(Vec3{p.x, jumpStartY, 0});
        }
    }
}
