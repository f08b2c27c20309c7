/*
 * Supplies pace, health and coins; the other values stay as inherited.
 */
#include "game/battle/enemy/zombieLv1.h"

void zombieLv1::initOther() {
    speed = -0.005f;
    hp = 60;
    dieCoin = 10;
}
