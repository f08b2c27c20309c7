#pragma once
// Hero kind 1 ("blademan"): the cheap close-range swordsman.
#include "game/battle/hero/HeroBase.h"

class BladeMan : public HeroBase {
public:
    static void describe(eng::TypeBuilder<BladeMan>& t) { t.base<HeroBase>(); }
    void initOther() override;
};
