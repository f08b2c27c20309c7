/*
 * Supplies health and attack sound, which HeroBase::start takes before applying upgrades.
 */
#include "game/battle/hero/BladeMan.h"

void BladeMan::initOther() {
    hp = 120;
    attackSFX = "blade";
}
