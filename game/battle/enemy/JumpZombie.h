#pragma once
// Enemy kind 3, the wolf ("wolf"): fast, and while it stands right of x -0.3 it leaps over the
// heroes it meets instead of striking them (89 chances in 99 per physics step while it holds a
// target). A leap takes 23 physics steps, peaks 0.78 above its start height and lands on it again.
#include "game/battle/enemy/EnemyBase.h"

class JumpZombie : public EnemyBase {
public:
    bool isJump = false;     // a leap is in progress
    float jumpYspd = 0.12f;  // vertical step of the leap
    float jumpStartY = 0;    // height to land on

    static constexpr float kJumpLine = -0.3f;  // no leaps left of this x

    static void describe(eng::TypeBuilder<JumpZombie>& t) {
        t.base<EnemyBase>();
        t.field("isJump", &JumpZombie::isJump)
            .field("jumpYspd", &JumpZombie::jumpYspd)
            .field("jumpStartY", &JumpZombie::jumpStartY);
    }

    void initOther() override;
    void otherUpdate() override;
    void jump();
};
