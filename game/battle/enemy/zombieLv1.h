#pragma once
// Enemy kind 1, the plain zombie ("zombie1"): slow, weak, cheap.
#include "game/battle/enemy/EnemyBase.h"

class zombieLv1 : public EnemyBase {
public:
    static void describe(eng::TypeBuilder<zombieLv1>& t) { t.base<EnemyBase>(); }
    void initOther() override;
};
