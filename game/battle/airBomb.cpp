/*
 * Turns the first ground contact, whether collision or trigger, into one blast. Both callbacks go
 * through contact() to blast(), where blown_ lets only one call pass.
 */
#include "game/battle/airBomb.h"

#include <cstdint>
#include <vector>

#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/TankFire.h"
#include "game/battle/enemy/UnitScan.h"

using namespace eng;

void airBomb::start() {
    explode = GameObject::find("tankfire");
    GameObject* base = GameObject::find("basement");
    if (!base) {
        // Set along with the removal so that a contact arriving before the bomb is gone cannot set
        // off a blast.
        blown_ = true;
        destroy(gameObject());
        return;
    }
    basePos = base->transform().position();
}

void airBomb::onCollisionEnter2D(const Collision2D& collision) { contact(collision.collider); }

void airBomb::onTriggerEnter2D(Collider2D& other) { contact(&other); }

void airBomb::contact(Collider2D* other) {
    if (!other || other->name() != "ground") return;
    blast();
}

void airBomb::blast() {
    if (blown_) return;
    blown_ = true;
    Vec3 p = transform().position();
    GameObject* shell = explode ? instantiate(*explode, p, Quat::identity()) : nullptr;
    // Enabling the component on the clone lets its start-up sweep run even if the template keeps
    // it disabled.
    if (shell)
        if (auto* fire = shell->getComponent<TankFire>()) fire->setEnabled(true);

    // Targets are collected before any is hurt, and held as Refs so that one destroyed meanwhile
    // is skipped.
    std::vector<Ref<GameObject>> enemies;
    for (const RaycastHit2D& hit : Physics2D::circleCastAll(Vec2{p.x, p.y}, kRadius, Vec2{0, 1}, Physics2D::kInfinity))
        if (GameObject* go = hit.gameObject(); go && go->compareTag("enemy")) enemies.emplace_back(go);

    // With the base at x -3, a shell left of -2 gets sorting order 0.
    if (shell && shell->transform().position().x < basePos.x + 1)
        if (auto* r = shell->getComponent<SpriteRenderer>()) r->sortingOrder = 0;

    for (auto& e : enemies)
        if (e) eng::sendMessage(e, "hurt", static_cast<std::int32_t>(damage));

    unitscan::playSfx("explosion");
    if (shell) destroy(shell, 1.2f);
    destroy(gameObject());
}
