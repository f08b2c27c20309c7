#pragma once
// Hero kind 2 ("pistolman"): shoots from 1.8 units away.
#include "game/battle/hero/HeroBase.h"

class HeroPistolMan : public HeroBase {
public:
    static void describe(eng::TypeBuilder<HeroPistolMan>& t) { t.base<HeroBase>(); }
    void initOther() override;
};
