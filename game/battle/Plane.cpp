/*
 * Flies the plane back and forth over the lane and drops bombs on the way. startMove sets canmove,
 * which lets fixedUpdate count steps, turn, drop and move until the third turn clears it. The bomb
 * template is looked up in start; without it drop logs once and skips.
 */
#include "game/battle/Plane.h"

#include "engine/base/Log.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/battle/airBomb.h"
#include "game/battle/enemy/UnitScan.h"

using namespace eng;

void Plane::start() {
    startPos = transform().position();
    airbomb = GameObject::find("airbomb");
}

void Plane::startMove() {
    canmove = true;
    unitscan::playSfx("plane");
}

void Plane::drop() {
    if (!airbomb) {
        if (!warned_) Log::warning("Plane: no scene object \"airbomb\"; its drops are skipped");
        warned_ = true;
        return;
    }
    GameObject* bomb = instantiate(*airbomb, transform().position(), Quat::identity());
    if (!bomb) return;
    if (auto* b = bomb->getComponent<airBomb>()) b->setEnabled(true);
    if (auto* rb = bomb->getComponent<Rigidbody2D>()) {
        rb->setBodyType(RigidbodyType2D::Dynamic);
        rb->addForce(Vec2{0, -1});
    }
    Vec3 s = bomb->transform().localScale();
    // Just the sign of the flight direction goes into x, replacing the copy's own x scale.
    s.x = speed >= 0 ? 1.0f : -1.0f;
    bomb->transform().setLocalScale(s);
}

void Plane::fixedUpdate() {
    if (!canmove) return;
    gap -= 1;
    if (gap <= 0) {
        float x = transform().position().x;
        // Tested every 25 steps, 2.5 units at speed 0.1, so the right turn can come up to that far
        // past 4.
        if (x + speed < startPos.x || x > kRightTurn) {
            speed = -speed;
            unitscan::playSfx("plane");
            nTime += 1;
            if (nTime == kTurnsPerRun) {
                nTime = 0;
                canmove = false;
                transform().setPosition(startPos);
            }
        }
        drop();
        gap = kDropGap;
    }
    transform().translate(Vec3{speed, 0, 0}, Space::World);
}
