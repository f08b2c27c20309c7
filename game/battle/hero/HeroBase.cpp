/*
 * Runs a hero from its "startMove" message to its arrival or death. startMove() starts the scan
 * routine detect(), which picks a target and switches between walking and attacking through
 * canmove and the body's animation triggers; fixedUpdate() does the moving and attack() passes the
 * blow on to cEnemy. start() collects the scene objects, then applies the kind's values and the
 * upgrades. arrive() and hurt() end the hero, and both paths set isDead, which startMove(),
 * detect() and hurt() test before doing more.
 */
#include "game/battle/hero/HeroBase.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/GameData.h"
#include "game/battle/enemy/UnitScan.h"
#include "game/shared/FeedBackManager.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolManager.h"

using namespace eng;

void HeroBase::describe(TypeBuilder<HeroBase>& t) {
    t.field("speed", &HeroBase::speed)
        .field("detectDis", &HeroBase::detectDis)
        .field("detectDisMin", &HeroBase::detectDisMin)
        .field("damage", &HeroBase::damage)
        .field("dieScore", &HeroBase::dieScore)
        .field("anim", &HeroBase::anim)
        .field("attackSFX", &HeroBase::attackSFX)
        .field("startSFX", &HeroBase::startSFX)
        .field("hp", &HeroBase::hp)
        .field("bodyAnim", &HeroBase::bodyAnim)
        .field("body", &HeroBase::body)
        .field("PanelTopBar", &HeroBase::PanelTopBar)
        .field("enemyStartPos", &HeroBase::enemyStartPos)
        .field("enemyHPbar", &HeroBase::enemyHPbar)
        .field("hurtEffect", &HeroBase::hurtEffect)
        .field("DieEffectName", &HeroBase::DieEffectName)
        .field("sortingOrder", &HeroBase::sortingOrder)
        .field("canmove", &HeroBase::canmove)
        .field("n", &HeroBase::n)
        .field("cEnemy", &HeroBase::cEnemy)
        .field("enemyDis", &HeroBase::enemyDis)
        .field("isDead", &HeroBase::isDead);
    t.handler("startMove", &HeroBase::startMove)
        .handler("attack", &HeroBase::attack)
        .handler("hurt", &HeroBase::hurt)
        .handler("idle", &HeroBase::idle)
        .handler("walk", &HeroBase::walk);
}

// The object name ties a unit to its stored levels, so a clone must carry it before start() runs;
// under any other name start() leaves the kind's values as they are.
const std::array<std::int32_t, 3>* HeroBase::upgradeLevelsFor(std::string_view objectName) {
    GameData& gd = GameData::getInstance();
    if (objectName == "new_blademan") return &gd.hero0State;
    if (objectName == "new_pistolman") return &gd.hero1State;
    if (objectName == "new_bombman") return &gd.hero2State;
    if (objectName == "new_gunman") return &gd.hero3State;
    if (objectName == "new_sawman") return &gd.hero4State;
    return nullptr;
}

void HeroBase::startMove() {
    if (isDead) return;
    // A template kept disabled in the scene data comes alive in its clones here.
    if (!enabled()) setEnabled(true);
    anim = gameObject().getComponent<Animator>();
    startRoutine(playStartSFX(), "playStartSFX");
    canmove = true;
    // detect() begins with a wait, so its first scan comes 0.2 s later and relies on start()
    // having filled in bodyAnim and enemyStartPos by then.
    startRoutine(detect(), "detect");
}

void HeroBase::start() {
    PanelTopBar = GameObject::find("PanelTopBar");
    if (GameObject* enemy = GameObject::find("enemy"))
        enemyStartPos = enemy->transform().position();
    else
        Log::warning("HeroBase: no scene object \"enemy\"; the arrival line stays at x " +
                     std::to_string(enemyStartPos.x));
    enemyHPbar = GameObject::find("enemyhppbr");
    Transform* b = transform().find("body");
    body = b ? &b->gameObject() : nullptr;

    // A hero lower on the field gets a higher order: y -0.5 gives 1000051. The value is taken
    // once, at start-up.
    sortingOrder = unitscan::sortingOrderAt(1000001, transform().position().y);
    if (body)
        if (auto* r = body->getComponent<SpriteRenderer>()) r->sortingOrder = sortingOrder;
    if (hurtEffect) unitscan::setParticleOrder(hurtEffect.get(), sortingOrder);

    bodyAnim = body ? body->getComponent<Animator>() : nullptr;

    // The kind's values have to be in place before the upgrades below raise them; run later,
    // initOther() would overwrite the raised ones.
    initOther();

    if (const auto* lv = upgradeLevelsFor(gameObject().name())) {
        const auto& L = *lv;
        // Levels add up without compounding: hp 100 at level 3 becomes 130.
        hp = hp + hp * 0.1f * static_cast<float>(L[0]);
        damage = damage + damage * 0.1f * static_cast<float>(L[1]);
        speed = speed + speed * 0.1f * static_cast<float>(L[2]);
        // The speed level also quickens the body's animation, and with it the hit moment inside
        // the attack clip.
        if (bodyAnim) bodyAnim->speed = bodyAnim->speed + bodyAnim->speed * 0.1f * static_cast<float>(L[2]);
    }
}

void HeroBase::fixedUpdate() {
    if (canmove) transform().translate(Vec3{speed, 0, 0}, Space::World);
    otherUpdate();
}

Routine HeroBase::playStartSFX() {
    co_await waitSeconds(0.1f);
    // The name is read after the wait, so a value that start-up sets in the meantime is the one
    // played.
    unitscan::playSfx(startSFX);
}

void HeroBase::arrive() {
    // Marked dead at once: a blow later in this frame does not count the hero a second time.
    isDead = true;
    destroy(gameObject());
    GameData& gd = GameData::getInstance();
    // The test keeps the population count from going below zero. The blow to the base's health bar
    // and heroDied depend on it too, while the score is added in either case.
    if (gd.nPeople >= 1) {
        gd.nPeople -= 1;
        if (GameObject* bar = PanelTopBar.get(); bar && bar->activeInHierarchy()) eng::sendMessage(bar, "refreshView");
        gd.heroDied += 1;
        if (!gd.isLock)
            if (GameObject* hpbar = enemyHPbar.get(); hpbar && hpbar->activeInHierarchy())
                eng::sendMessage(hpbar, "hurt", gameObject().name());
    }
    gd.unitScore += dieScore;
}

Routine HeroBase::detect() {
    while (true) {
        co_await waitSeconds(kScanInterval);
        if (isDead) co_return;
        Vec3 p = transform().position();
        if (p.x > enemyStartPos.x) arrive();

        // The box runs from the hero's own x to detectDis in the walking direction, 0.1 above and
        // below its height: at x 1 with a reach of 0.2 it spans 1 to 1.2, or 0.8 to 1 when speed
        // is negative.
        Vec2 ahead = speed >= 0 ? Vec2{p.x + detectDis, p.y + 0.1f} : Vec2{p.x - detectDis, p.y + 0.1f};
        GameObject* found = unitscan::nearestInArea(ahead, Vec2{p.x, p.y - 0.1f}, p, "enemy");
        bool hit = found != nullptr;
        if (hit) {
            cEnemy = found;
            enemyDis = found->transform().position().x - p.x;
        }
        // This tests cEnemy, not the new hit, and the clearing comes afterwards: a living target
        // that has left the box holds the hero for one more scan, while a destroyed one reads as
        // none and lets it walk at once.
        if (cEnemy) {
            canmove = false;
            if (bodyAnim) bodyAnim->setTrigger("attack");
        } else {
            canmove = true;
            if (bodyAnim) bodyAnim->setTrigger("walk");
        }
        if (!hit) {
            cEnemy = nullptr;
            enemyDis = 0;
        }
    }
}

void HeroBase::attack() {
    // The target is looked up at the hit moment, since it may have been destroyed after the scan
    // that chose it; then neither blow nor sound follows.
    GameObject* target = cEnemy.get();
    if (!target) return;
    // The cast drops the fraction an upgrade can leave: 25 raised by one level is 27.5 and deals
    // 27.
    eng::sendMessage(target, "hurt", static_cast<std::int32_t>(damage));
    unitscan::playSfx(attackSFX);
}

Routine HeroBase::showEffect(Ref<GameObject> effect, float time) {
    if (!effect) co_return;
    effect->setActive(true);
    co_await waitSeconds(time);
    // The effect may have been destroyed during the wait, so the handle is tested again.
    if (effect) effect->setActive(false);
}

void HeroBase::hurt(std::int32_t cHp) {
    if (isDead) return;
    if (hurtEffect) startRoutine(showEffect(hurtEffect, 0.15f), "showEffect");
    hp -= static_cast<float>(cHp);
    if (hp <= 0) {
        // dieAnim() sets isDead first, so a further blow in the same frame returns at the top and
        // the death is counted once.
        dieAnim();
        stopRoutine("detect");
        destroy(gameObject());
    }
}

void HeroBase::dieAnim() {
    isDead = true;
    GameData& gd = GameData::getInstance();
    if (gd.nPeople >= 1) {
        gd.nPeople -= 1;
        if (PanelTopBar) eng::sendMessage(PanelTopBar, "refreshView");
    }
    gd.unitScore += dieScore;
    if (FeedBackManager* fb = FeedBackManager::instance.get()) {
        fb->PlayFeedback("QuanDichGiamMau");
    } else {
        static bool warned = false;
        if (!warned) Log::warning("HeroBase: no FeedBackManager in the scene; the death feedback is skipped");
        warned = true;
    }
    gd.heroDied += 1;
    // All the counting is done above this point, because a missing pool ends the method early.
    PoolManager* pools = PoolManager::Instance.get();
    if (!pools) {
        static bool warned = false;
        if (!warned) Log::warning("HeroBase: no PoolManager in the scene; death effects are skipped");
        warned = true;
        return;
    }
    Vec3 p = transform().position();
    if (EffectLifeTime* e = pools->Spawn(DieEffectName, p + Vec3{0, 0.5f, 0}, Quat::identity()))
        SetParticleSystemOrder(&e->gameObject());
    pools->Spawn("blood" + std::to_string(Random::Range(1, 3)), p, Quat::identity());
}

void HeroBase::SetParticleSystemOrder(GameObject* ps) {
    // Only the renderer on the object itself is changed, unlike setParticleOrder(), which goes
    // through the children as well.
    if (Renderer* r = unitscan::rendererOf(ps)) r->sortingOrder = sortingOrder;
}

int HeroBase::CompareCondition(GameObject* enemy1, GameObject* enemy2) const {
    return unitscan::compareByDistance(transform().position(), enemy1, enemy2);
}

void HeroBase::idle() { Log::info("idle"); }
void HeroBase::walk() { Log::info("walk"); }
