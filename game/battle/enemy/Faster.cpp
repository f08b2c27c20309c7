/*
 * Supplies this kind's pace, rewards and health; damage and reach stay as inherited.
 */
#include "game/battle/enemy/Faster.h"

void Faster::initOther() {
    speed = -0.01f;
    dieCoin = 20;
    dieRage = 15;
    dieScore = 150;
    hp = 150;
}
