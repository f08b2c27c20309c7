/*
 * Supplies this kind's values; HeroBase::start then raises health and damage by upgrade level.
 */
#include "game/battle/hero/Gunman.h"

void Gunman::initOther() {
    hp = 150;
    damage = 30;
    detectDis = 3;
    dieScore = 800;
    attackSFX = "gun";
}
