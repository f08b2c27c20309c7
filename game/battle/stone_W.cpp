/*
 * Turns the stone's first touch of the ground into an area blow. Both contact callbacks pass
 * through one name check into the landing, which a flag lets run once. The landing gathers the
 * colliders around the stone, sends the damage, and then destroys the stone.
 */
#include "game/battle/stone_W.h"

#include <vector>

#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "game/battle/enemy/UnitScan.h"

using namespace eng;

void stone_W::start() { explode = GameObject::find("dust"); }

void stone_W::onCollisionEnter2D(const Collision2D& collision) { contact(collision.collider); }

void stone_W::onTriggerEnter2D(Collider2D& other) { contact(&other); }

void stone_W::contact(Collider2D* other) {
    if (!other || other->name() != "ground") return;
    land();
}

void stone_W::land() {
    if (landed_) return;
    landed_ = true;
    Vec3 p = transform().position();
    GameObject* puff = explode ? instantiate(*explode, p, Quat::identity()) : nullptr;
    // Upper left and lower right corners of a square: a stone at (2, 1) covers (1.7, 1.3) to (2.3,
    // 0.7).
    const auto& found = unitscan::collidersInArea(Vec2{p.x - kReach, p.y + kReach}, Vec2{p.x + kReach, p.y - kReach});
    // Held as Refs because a "hurt" may destroy an object later in the list, which then reads as
    // none and is skipped.
    std::vector<Ref<GameObject>> hits(found.begin(), found.end());
    for (auto& h : hits) {
        GameObject* go = h.get();
        if (!go || !go->compareTag("Player")) continue;
        GameObject* receiver = go;
        if (go->name() == "houseDetect") {
            Transform* parent = go->transform().parent();
            receiver = parent ? &parent->gameObject() : nullptr;
        }
        if (receiver) eng::sendMessage(receiver, "hurt", kDamage, SendMessageOptions::DontRequireReceiver);
    }
    unitscan::playSfx("za");
    if (puff) destroy(puff, 1.2f);
    destroy(gameObject());
}
