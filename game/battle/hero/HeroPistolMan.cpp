/*
 * Supplies the values this hero kind fights with, leaving `speed` and `startSFX` untouched.
 */
#include "game/battle/hero/HeroPistolMan.h"

void HeroPistolMan::initOther() {
    hp = 120;
    damage = 10;
    detectDis = 1.8f;
    dieScore = 400;
    attackSFX = "pistol";
}
