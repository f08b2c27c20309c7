/*
 * Flies the grenade and sets it off. start fixes the damage for this throw, update turns the
 * sprite along the flight, and both kinds of contact go through contact, which lets just "ground"
 * reach blast. There blown_ is set before anything else, because destruction is not immediate and
 * a second contact may still arrive.
 */
#include "game/battle/grenade.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/battle/GameData.h"
#include "game/battle/enemy/UnitScan.h"

using namespace eng;

void grenade::start() {
    explode = GameObject::find("explode");
    float level = static_cast<float>(GameData::getInstance().hero2State[1]);
    // A tenth of the base per level: 50 at level 3 becomes 65.
    damage = damage + damage * 0.1f * level;
    rb = getComponent<Rigidbody2D>();
}

void grenade::update() {
    Rigidbody2D* body = rb.get();
    if (!body) return;
    Vec2 v = body->velocity();
    // The angle from the x axis in degrees: velocity (1, -1) gives -45.
    float deg = std::atan2(v.y, v.x) * 180.0f / 3.14159265358979f;
    transform().setRotation(Quat::euler(0, 0, deg));
}

void grenade::onCollisionEnter2D(const Collision2D& collision) { contact(collision.collider); }

void grenade::onTriggerEnter2D(Collider2D& other) { contact(&other); }

void grenade::contact(Collider2D* other) {
    if (!other || other->name() != "ground") return;
    blast();
}

void grenade::blast() {
    if (blown_) return;
    blown_ = true;
    Vec3 p = transform().position();
    GameObject* boom = explode ? instantiate(*explode, p, Quat::identity()) : nullptr;
    float r = BanKinhTanCong;
    const auto& found = unitscan::collidersInArea(Vec2{p.x - r, p.y + r}, Vec2{p.x + r, p.y - r});
    // Copied as Refs because the "hurt" handlers may query again or destroy units still on the
    // list.
    std::vector<Ref<GameObject>> hits(found.begin(), found.end());
    for (auto& h : hits) {
        GameObject* go = h.get();
        if (go && go->compareTag("enemy")) eng::sendMessage(go, "hurt", static_cast<std::int32_t>(damage));
    }
    unitscan::playSfx("explosion");
    if (boom) destroy(boom, 1.2f);
    destroy(gameObject());
}
