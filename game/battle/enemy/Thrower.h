#pragma once
// Enemy kind 4 ("thrower"): stops two units short of its target and lobs a stone (the template
// "stone", a stone_W) from its throw point `pos` at every attack moment. The nearer the target,
// the flatter the throw.
#include "game/battle/enemy/EnemyBase.h"

class Thrower : public EnemyBase {
public:
    eng::Ref<eng::GameObject> stone;  // the stone template, the scene object "stone"
    eng::Ref<eng::Transform> pos;     // the throw point (scene data)

    static void describe(eng::TypeBuilder<Thrower>& t) {
        t.base<EnemyBase>();
        t.field("stone", &Thrower::stone).field("pos", &Thrower::pos);
    }

    void initOther() override;
    void attack() override;

private:
    bool warned_ = false;
};
