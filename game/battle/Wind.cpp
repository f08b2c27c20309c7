/*
 * Slides the spell from a remembered start point to kEnd, with canMove telling fixedUpdate()
 * whether to step.
 */
#include "game/battle/Wind.h"

#include "engine/physics2d/Collider2D.h"
#include "game/battle/GameManager.h"
#include "game/battle/enemy/UnitScan.h"

using namespace eng;

void Wind::start() { startPos = transform().position(); }

void Wind::startMove() {
    float x = transform().position().x;
    // With startPos.x 6, a start at x 3 is ignored (below 5, above -5), while one at x 5.5 or
    // -5.02 begins again from 6.
    if (x < startPos.x - 1 && x > kEnd) return;
    transform().setPosition(startPos);
    canMove = true;
    unitscan::playSfx("wind");
}

void Wind::fixedUpdate() {
    if (!canMove) return;
    transform().translate(Vec3{kStep, 0, 0}, Space::World);
    if (transform().position().x < kEnd) {
        canMove = false;
        GameManager::getInstance().stopMusic("wind");
    }
}

void Wind::onTriggerEnter2D(Collider2D& other) {
    if (other.compareTag("Player"))
        eng::sendMessage(other.gameObject(), "hurt", kDamage, SendMessageOptions::DontRequireReceiver);
}
