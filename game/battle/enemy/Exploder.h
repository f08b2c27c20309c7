#pragma once
// Enemy kind 6 ("exploder"): a tough walker that blows up at its first attack moment, hurting every
// "Player" collider in a small box around it by 200, freezes and is gone two seconds later without
// paying a reward. Killed before that, it pays like any enemy.
#include "game/battle/enemy/EnemyBase.h"

class Exploder : public EnemyBase {
public:
    static constexpr std::int32_t kBlastDamage = 200;

    static void describe(eng::TypeBuilder<Exploder>& t) { t.base<EnemyBase>(); }

    void initOther() override;
    void attack() override;
};
