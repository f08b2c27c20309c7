/*
 * Turns each attack moment with a target into a grenade throw. The inherited attack still runs and
 * sends a blow of 0; the harm comes later from the cloned grenade, which is switched on, made
 * dynamic and pushed right and up.
 */
#include "game/battle/hero/Bombman.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/battle/grenade.h"

using namespace eng;

void Bombman::initOther() {
    hp = 180;
    // Zero stays zero under the percentage upgrades in HeroBase::start; the grenade applies the
    // damage level itself.
    damage = 0;
    speed = 0.01f;
    detectDis = 2.5f;
    detectDisMin = 0.5f;
    bomb = GameObject::find("bomb");
}

void Bombman::attack() {
    HeroBase::attack();
    if (!cEnemy) return;
    if (!bomb || !pos) {
        if (!warned_) Log::warning("Bombman: no grenade template or throw point; its throws are skipped");
        warned_ = true;
        return;
    }
    GameObject* clone = instantiate(*bomb, pos->position(), pos->rotation());
    if (!clone) return;
    if (auto* g = clone->getComponent<grenade>()) g->setEnabled(true);
    if (auto* rb = clone->getComponent<Rigidbody2D>()) {
        rb->setBodyType(RigidbodyType2D::Dynamic);
        // A target 1 unit away gives a lift of 40, one at 2.5 or more gets the full 100.
        float up = std::min(std::fabs(enemyDis * 40.0f), 100.0f);
        rb->addForceAtPosition(Vec2{190, up}, Vec2{-0.1f, 0});
    }
}
