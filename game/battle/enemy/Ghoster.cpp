/*
 * Hides the ghost for a while after it crosses a line near the enemy base. otherUpdate watches for
 * the crossing and starts unvisible, which after its delay hides the unit and starts revisible to
 * undo the change.
 */
#include "game/battle/enemy/Ghoster.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteRenderer.h"

using namespace eng;

void Ghoster::initOther() {
    damage = 50;
    speed = -0.005f;
    dieCoin = 100;
    dieRage = 50;
    dieScore = 500;
    hp = 200;
}

void Ghoster::otherUpdate() {
    GameObject* base = enemyBase.get();
    if (!base) return;
    float line = base->transform().position().x - 1;
    float x = transform().position().x;
    if (x > line) crossed_ = false;
    // Looks one step ahead: with the line at 7 and speed -0.005, a ghost at 7.003 would reach
    // 6.998, so the test fires.
    if (!crossed_ && x >= line && x + speed <= line) {
        crossed_ = true;
        startRoutine(unvisible(), "unvisible");
        // Looked up after the routine is started, yet in time: unvisible waits a second before it
        // reads dust.
        dust = GameObject::find("disappear");
    }
}

Routine Ghoster::unvisible() {
    co_await waitSeconds(1);
    if (sp) sp->setEnabled(false);
    canAttack = false;
    // No scans run while canAttack is off, so the held target is dropped here.
    cEnemy = nullptr;
    if (dust) {
        GameObject* puff = instantiate(*dust, transform().position(), Quat::identity());
        if (puff) {
            if (auto* r = puff->getComponentInChildren<SpriteRenderer>(true)) r->sortingOrder = sp ? sp->sortingOrder : sortingOrder;
            destroy(puff, 1);
        }
    } else {
        Log::warning("Ghoster: no scene object \"disappear\"; the puff is skipped");
    }
    startRoutine(revisible(), "revisible");
    gameObject().setTag("Untagged");
    speed = -0.02f;
}

Routine Ghoster::revisible() {
    co_await waitSeconds(static_cast<float>(Random::Range(3, 5)));
    if (sp) sp->setEnabled(true);
    canAttack = true;
    gameObject().setTag("enemy");
    speed = -0.005f;
}
