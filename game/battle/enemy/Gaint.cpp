/*
 * Adds a beam to the inherited walk, scan and blow. Aiming and showing are separate: update lays
 * the beam's two ends anew in each frame with a target, while attack starts BanLaser, which only
 * switches the beam and the glow on and, a second later, off.
 */
#include "game/battle/enemy/Gaint.h"

#include "engine/base/Log.h"
#include "engine/fx/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/enemy/UnitScan.h"
#include "game/battle/hero/HeroBase.h"

using namespace eng;

// The caller's flag makes the message a single one; update and BanLaser share warnedLine_, so a
// missing beam is logged once between them.
void Gaint::warnOnce(bool& flag, const char* what) {
    if (flag) return;
    flag = true;
    Log::warning(std::string("Gaint: ") + what);
}

void Gaint::start() {
    EnemyBase::start();
    if (line) line->sortingOrder = sortingOrder;
    if (laser) laser->sortingOrder = sortingOrder + 1;
}

void Gaint::initOther() {
    damage = 50;
    speed = -0.004f;
    detectDis = 2;
    dieCoin = 300;
    dieRage = 200;
    dieScore = 1000;
    hp = 2000;
    // No attack sound by name: BanLaser plays the shot's sound itself.
    attackSFX.clear();
    startSFX = "bigboss";
    explode = GameObject::find("groundattack");
}

void Gaint::update() {
    GameObject* target = cEnemy.get();
    if (!target) return;
    if (!line || !startPoint) {
        warnOnce(warnedLine_, "no beam or start point; the beam is not drawn");
        return;
    }
    Vec3 end;
    if (HeroBase* hero = target->getComponent<HeroBase>()) {
        if (!hero->hurtEffect) {
            warnOnce(warnedTarget_, "the target hero has no hurtEffect; the beam is not aimed");
            return;
        }
        end = hero->hurtEffect->transform().position();
    } else {
        end = target->transform().position() + Vec3{0, 2, 0};
    }
    line->setPositionCount(2);
    line->setPosition(0, startPoint->position());
    line->setPosition(1, end);
}

void Gaint::attack() {
    EnemyBase::attack();
    // Tested after the inherited blow, so no beam is fired if the target is gone by then.
    if (cEnemy) startRoutine(BanLaser(), "BanLaser");
}

Routine Gaint::BanLaser() {
    if (line) line->setEnabled(true);
    else warnOnce(warnedLine_, "no beam or start point; the beam is not drawn");
    if (laser) laser->gameObject().setActive(true);
    else warnOnce(warnedLaser_, "no laser glow; it is not shown");
    unitscan::playSfx("ShootingLasergun");
    co_await waitSeconds(1);
    // Both references are tested again because either object may have been destroyed during the
    // wait.
    if (line) line->setEnabled(false);
    if (laser) laser->gameObject().setActive(false);
}
