#pragma once
// Hero kind 4 ("gunman"): the long-range rifleman, 3 units of reach.
#include "game/battle/hero/HeroBase.h"

class Gunman : public HeroBase {
public:
    static void describe(eng::TypeBuilder<Gunman>& t) { t.base<HeroBase>(); }
    void initOther() override;
};
