/*
 * Carries an enemy unit from its start message to its death through flags that the steps share.
 * startMove sets canmove and, unless useFSM is on, launches detect, which looks for a target every
 * 0.3 s and switches between walking and attacking; fixedUpdate reads canmove to take the steps.
 * The target travels in cEnemy: findTarget fills it, attack strikes it and detect drops it. hurt
 * lowers hp and at zero runs die for the rewards and dieAnim for the effects, with isDead barring
 * a second death. Global totals live in GameData, and effects come from PoolManager.
 */
#include "game/battle/enemy/EnemyBase.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/GameData.h"
#include "game/battle/ObjectManager.h"
#include "game/battle/enemy/UnitScan.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolManager.h"
#include "game/shared/TessaryUtils.h"

using namespace eng;

void EnemyBase::describe(TypeBuilder<EnemyBase>& t) {
    t.field("useFSM", &EnemyBase::useFSM)
        .field("speed", &EnemyBase::speed)
        .field("detectDis", &EnemyBase::detectDis)
        .field("damage", &EnemyBase::damage)
        .field("dieCoin", &EnemyBase::dieCoin)
        .field("dieRage", &EnemyBase::dieRage)
        .field("dieScore", &EnemyBase::dieScore)
        .field("hp", &EnemyBase::hp)
        .field("enemyDis", &EnemyBase::enemyDis)
        .field("detectDisMin", &EnemyBase::detectDisMin)
        .field("anim", &EnemyBase::anim)
        .field("canAttack", &EnemyBase::canAttack)
        .field("sp", &EnemyBase::sp)
        .field("attackSFX", &EnemyBase::attackSFX)
        .field("startSFX", &EnemyBase::startSFX)
        .field("panelTopBar", &EnemyBase::panelTopBar)
        .field("enemyBase", &EnemyBase::enemyBase)
        .field("hurtEffect", &EnemyBase::hurtEffect)
        .field("DieEffectName", &EnemyBase::DieEffectName)
        .field("sortingOrder", &EnemyBase::sortingOrder)
        .field("canmove", &EnemyBase::canmove)
        .field("n", &EnemyBase::n)
        .field("isOver", &EnemyBase::isOver)
        .field("cEnemy", &EnemyBase::cEnemy)
        .field("isDetectBack", &EnemyBase::isDetectBack)
        .field("isHurt", &EnemyBase::isHurt)
        .field("isDead", &EnemyBase::isDead)
        .field("heathUI", &EnemyBase::heathUI)
        .field("parentEffect", &EnemyBase::parentEffect)
        .field("coinUI", &EnemyBase::coinUI)
        .field("cameraEffect", &EnemyBase::cameraEffect);
    // Messages find these methods by the strings given here, so a renamed string silently cuts off
    // its senders.
    t.handler("startMove", &EnemyBase::startMove)
        .handler("attack", &EnemyBase::attack)
        .handler("hurt", &EnemyBase::hurt);
}

// Prepares the clone once: references first, then drawing order, then the kind's values, and last
// the adjustments that multiply those values.
void EnemyBase::start() {
    panelTopBar = GameObject::find("PanelTopBar");

    GameObject& self = gameObject();
    sp = self.getComponent<SpriteRenderer>();
    if (!sp) sp = self.getComponentInChildren<SpriteRenderer>(true);
    anim = self.getComponent<Animator>();
    if (!anim) anim = self.getComponentInChildren<Animator>(true);

    // Taken once from the height at start-up; fixedUpdate's own walking changes x only, so it
    // stays valid.
    sortingOrder = unitscan::sortingOrderAt(1000000, transform().position().y);
    if (sp) sp->sortingOrder = sortingOrder;
    if (hurtEffect) unitscan::setParticleOrder(hurtEffect.get(), sortingOrder);

    initOther();

    // A slightly different playback speed for each unit keeps a group from animating in step. It
    // multiplies, so the animator's own speed is kept.
    float factor = Random::Range(1.0f, 1.1f);
    if (anim) anim->speed *= factor;

    enemyBase = GameObject::find("enemy");

    // Must follow initOther, which may set hp: the default 80 becomes 120 from level 2 on, and
    // scaling earlier would be lost to a kind's own value.
    if (GameData::getInstance().cLevel > 1) hp *= 1.5f;
}

void EnemyBase::startMove() {
    // A template kept disabled in the scene data comes alive in its clones here.
    if (!enabled()) setEnabled(true);
    canmove = true;
    // With useFSM on, the test against the left edge is not started either, since it is part of
    // detect.
    if (!useFSM) startRoutine(detect(), "detect");
    startRoutine(playStartSFX(), "playStartSFX");
}

void EnemyBase::moveBy(float dx, float dy) {
    transform().translate(Vec3{dx, dy, 0}, Space::World);
}

void EnemyBase::fixedUpdate() {
    if (canmove) {
        // Also skips otherUpdate; while canmove is false isOver is not looked at and otherUpdate
        // still runs.
        if (isOver) return;
        if (!useFSM) moveBy(speed, 0);
    }
    otherUpdate();
}

Routine EnemyBase::playStartSFX() {
    co_await waitSeconds(0.1f);
    unitscan::playSfx(startSFX);
}

// Searches a flat box 0.2 high, reaching from the unit detectDis to the left. At x 2 with a reach
// of 0.2 it covers 1.8 to 2, and a hit at 1.85 sets enemyDis to 0.15. On failure cEnemy is left
// untouched.
bool EnemyBase::findTarget() {
    Vec3 p = transform().position();
    const Vec2 cornerA{p.x - detectDis, p.y + 0.1f}, cornerB{p.x, p.y - 0.1f};
    float minDis = detectDisMin;
    // Walking the candidates by ascending distance, the first "Player" farther than detectDisMin
    // (horizontally) is taken; enemyDis is left by the last one examined.
    GameObject* found = unitscan::nearestInArea(cornerA, cornerB, p, "Player", [&](const GameObject& go) {
        return std::fabs(p.x - go.transform().position().x) > minDis;
    });
    if (found) {
        enemyDis = p.x - found->transform().position().x;
        cEnemy = found;
        return true;
    }
    if (GameObject* last = unitscan::farthestInArea(cornerA, cornerB, p, "Player")) enemyDis = p.x - last->transform().position().x;
    return false;
}

Routine EnemyBase::detect() {
    while (true) {
        co_await waitSeconds(kScanInterval);
        // Tested after the wait, because the unit may have died during it.
        if (isDead) co_return;

        if (transform().position().x < kLeftEdge) {
            // Gone past the player's base: no reward, and no later blow in this frame counts.
            isDead = true;
            destroy(gameObject());
        }
        // A unit that cannot attack keeps its current canmove and target, and is looked at again
        // after the next wait.
        if (!canAttack) continue;

        bool found = findTarget();
        if (!isOver) {
            if (cEnemy) {
                canmove = false;
                if (anim) anim->setTrigger("attack");
            } else {
                canmove = true;
                if (anim) anim->setTrigger("run");
            }
        }
        // Cleared only after the choice above, so a living target that has left the box triggers
        // one more attack animation; the next scan then finds cEnemy empty and the unit walks on.
        if (!found) cEnemy = nullptr;
    }
}

// The target can vanish between the animation's trigger and its hit moment; then there is neither
// blow nor sound.
void EnemyBase::attack() {
    GameObject* target = cEnemy.get();
    if (!target) return;
    eng::sendMessage(target, "hurt", static_cast<std::int32_t>(damage), SendMessageOptions::DontRequireReceiver);
    unitscan::playSfx(attackSFX);
}

Routine EnemyBase::showEffect(Ref<GameObject> effect, float time) {
    if (!effect) co_return;
    effect->setActive(true);
    co_await waitSeconds(time);
    // The effect may have been destroyed during the wait, so the reference is tested again.
    if (effect) effect->setActive(false);
}

void EnemyBase::hurt(std::int32_t cHp) {
    // Destruction is deferred, so further hits can arrive after the fatal one; without the isDead
    // test each would pay the reward again.
    if (isDead || !canAttack) return;
    if (hurtEffect) startRoutine(showEffect(hurtEffect, 0.15f), "showEffect");
    isHurt = true;
    hp -= static_cast<float>(cHp);
    // With 120 health, a hit of 100 leaves 20 and a second one leaves -80, which kills; the excess
    // is not used.
    if (hp <= 0) {
        die();
        dieAnim();
        // The name must match the one startMove gave the routine.
        stopRoutine("detect");
        destroy(gameObject());
    }
}

// Fills only unset anchors, so values from scene data win. The static flag is shared by all
// enemies, giving one warning in total.
void EnemyBase::takeAnchors() {
    ObjectManager* om = ObjectManager::instance.get();
    if (!om) {
        static bool warned = false;
        if (!warned) Log::warning("EnemyBase: no ObjectManager in the scene; killed enemies send no flying coin");
        warned = true;
        return;
    }
    if (!heathUI) heathUI = om->heathUI;
    if (!parentEffect) parentEffect = om->parentEffect;
    if (!coinUI) coinUI = om->coinsUI;
    if (!cameraEffect) cameraEffect = om->cameraEffect;
}

void EnemyBase::die() {
    takeAnchors();
    GameData& gd = GameData::getInstance();
    gd.coin += dieCoin;
    // Without the anchors only the flying coin is left out; the coins themselves are already
    // added.
    if (coinUI && parentEffect)
        TessaryUtils::UIFromWorldToScreenPoint(transform().position(), coinUI->position(), "CoinEffect",
                                               parentEffect.get(), nullptr, nullptr);
    gd.rage += dieRage;
    gd.enemyKilled += 1;
    gd.unitScore += dieScore;
    // Sent last, once all the totals have changed.
    if (GameObject* bar = panelTopBar.get(); bar && bar->activeInHierarchy()) eng::sendMessage(bar, "refreshView");
}

void EnemyBase::SetParticleSystemOrder(GameObject* ps) {
    if (Renderer* r = unitscan::rendererOf(ps)) r->sortingOrder = sortingOrder;
}

void EnemyBase::spawnBlood() {
    // The integer range excludes its upper end, giving 3 or 4. Drawing before the pool test uses
    // up one number either way.
    std::string tag = "blood" + std::to_string(Random::Range(3, 5));
    if (PoolManager* pools = PoolManager::Instance.get())
        pools->Spawn(tag, transform().position(), Quat::identity());
}

void EnemyBase::dieAnim() {
    isDead = true;
    unitscan::playSfx("diesound");
    if (PoolManager* pools = PoolManager::Instance.get()) {
        EffectLifeTime* e = pools->Spawn(DieEffectName, transform().position() + Vec3{0, 0.5f, 0}, Quat::identity());
        // Spawn may return nothing, in which case only the ordering is skipped.
        if (e) SetParticleSystemOrder(&e->gameObject());
        spawnBlood();
    } else {
        static bool warned = false;
        if (!warned) Log::warning("EnemyBase: no PoolManager in the scene; death effects are skipped");
        warned = true;
        Random::Range(3, 5);  // the blood draw all the same, so the sequence of draws does not depend on it
    }
}

int EnemyBase::CompareCondition(GameObject* enemy1, GameObject* enemy2) const {
    return unitscan::compareByDistance(transform().position(), enemy1, enemy2);
}

// One step per call for an outside driver; with useFSM on, fixedUpdate adds no step of its own.
void EnemyBase::move() {
    Log::info(std::to_string(speed));
    moveBy(speed, 0);
}

bool EnemyBase::TimMucTieu() { return findTarget(); }

// Sends the flying coin without paying anything, and unlike die passes cameraEffect along.
void EnemyBase::TestCoin() {
    takeAnchors();
    if (coinUI && parentEffect)
        TessaryUtils::UIFromWorldToScreenPoint(transform().position(), coinUI->position(), "CoinEffect",
                                               parentEffect.get(), nullptr, cameraEffect.get());
}

void EnemyBase::TestBlood() { spawnBlood(); }
