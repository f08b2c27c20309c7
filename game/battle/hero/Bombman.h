#pragma once
// Hero kind 3 ("bombman"): its own blows do no harm; at each attack moment it throws a grenade
// (the template "bomb") from its throw point `pos` towards its target, flatter the nearer the
// target is.
#include "game/battle/hero/HeroBase.h"

class Bombman : public HeroBase {
public:
    eng::Ref<eng::GameObject> bomb;  // the grenade template, the scene object "bomb"
    eng::Ref<eng::Transform> pos;    // the throw point (scene data)

    static void describe(eng::TypeBuilder<Bombman>& t) {
        t.base<HeroBase>();
        t.field("bomb", &Bombman::bomb).field("pos", &Bombman::pos);
    }

    void initOther() override;
    void attack() override;

private:
    bool warned_ = false;
};
