/*
 * Turns each attack moment into a thrown stone: after the inherited attack, a clone of the
 * template is placed at the throw point, switched on and pushed left and up. Without template or
 * throw point just the throw is lost.
 */
#include "game/battle/enemy/Thrower.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/battle/stone_W.h"

using namespace eng;

void Thrower::initOther() {
    damage = 0;
    speed = -0.01f;
    detectDis = 2;
    dieCoin = 80;
    dieRage = 40;
    dieScore = 300;
    attackSFX.clear();
    stone = GameObject::find("stone");
}

void Thrower::attack() {
    EnemyBase::attack();
    if (!stone || !pos) {
        if (!warned_) Log::warning("Thrower: no stone template or throw point; its throws are skipped");
        warned_ = true;
        return;
    }
    GameObject* clone = instantiate(*stone, pos->position(), Quat::identity());
    if (!clone) return;
    if (auto* s = clone->getComponent<stone_W>()) s->setEnabled(true);
    if (auto* rb = clone->getComponent<Rigidbody2D>()) {
        // Made dynamic before the push, since forces do not move a kinematic body.
        rb->setBodyType(RigidbodyType2D::Dynamic);
        // Lift is 40 per unit of distance, at most 100: 1.5 units give 60, 2.5 or more give 100.
        float up = std::min(std::fabs(enemyDis * 40.0f), 100.0f);
        rb->addForceAtPosition(Vec2{-190, up}, Vec2{-0.1f, 0});
    }
}
