#pragma once
// Enemy kind 2 ("faster"): twice the plain zombie's pace and a thicker hide.
#include "game/battle/enemy/EnemyBase.h"

class Faster : public EnemyBase {
public:
    static void describe(eng::TypeBuilder<Faster>& t) { t.base<EnemyBase>(); }
    void initOther() override;
};
