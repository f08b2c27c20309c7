/*
 * Gives the exploder its values and makes its attack moment a blast: the inherited attack runs
 * first, removal is booked two seconds ahead, then the colliders around the unit are collected and
 * those tagged "Player" are hurt.
 */
#include "game/battle/enemy/Exploder.h"

#include <vector>

#include "game/battle/enemy/UnitScan.h"

using namespace eng;

void Exploder::initOther() {
    damage = 0;
    speed = -0.02f;
    dieCoin = 80;
    dieRage = 40;
    dieScore = 300;
    hp = 1200;
}

void Exploder::attack() {
    EnemyBase::attack();
    destroy(gameObject(), 2);
    isOver = true;
    Vec3 p = transform().position();
    // Copied: the sends below run other units' handlers, which may scan again.
    std::vector<GameObject*> hit = unitscan::collidersInArea(Vec2{p.x - 0.2f, p.y + 0.1f}, Vec2{p.x + 0.2f, p.y - 0.1f});
    unitscan::playSfx("explosion");
    // A Ref reads as none once its object is destroyed, so a unit removed by an earlier send is
    // skipped.
    std::vector<Ref<GameObject>> targets(hit.begin(), hit.end());
    for (auto& t : targets) {
        GameObject* go = t.get();
        if (go && go->compareTag("Player"))
            eng::sendMessage(go, "hurt", kBlastDamage, SendMessageOptions::DontRequireReceiver);
    }
}
