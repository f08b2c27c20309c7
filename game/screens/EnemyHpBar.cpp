/*
 * Turns hits on the enemy base into a shrinking fill and, once, into a won level. The level sets
 * the full health; hurt subtracts a cost looked up by name and tests the share that is left. A win
 * writes GameData's flags before any message goes out, so whatever reacts to those messages finds
 * the level decided.
 */
#include "game/screens/EnemyHpBar.h"

#include "game/battle/GameData.h"
#include "game/screens/ScreenUtil.h"
#include "game/shared/FeedBackManager.h"

std::int32_t EnemyHpBar::damageOf(std::string_view name) {
    if (name == "new_blademan") return 20;
    if (name == "new_pistolman") return 40;
    if (name == "new_bombman") return 60;
    if (name == "new_gunman") return 60;
    if (name == "new_sawman") return 200;
    if (name == "tank") return 300;
    return 0;
}

void EnemyHpBar::start() {
    if (eng::GameObject* bar = eng::GameObject::find("enemyhppbr")) enemyHPbar = bar->getComponent<eng::UIImage>();
    initHP();
    screens::setLabel(txtenemy, "enemy");
}

// Refills the health but leaves `emptied` as it is, so a bar that was already beaten still ignores
// hits afterwards.
void EnemyHpBar::initHP() {
    HP = OriginHP = healthFor(GameData::getInstance().cLevel);
    if (enemyHPbar) enemyHPbar->setFillAmount(1);
}

void EnemyHpBar::hurt(const std::string& tname) {
    GameData& d = GameData::getInstance();
    // A decided level stays decided: won (the lock, or this bar's own flag) or lost.
    if (d.isLock || d.isFail || emptied) return;
    HP -= damageOf(tname);
    FeedBackManager::TryPlayFeedback("Tuong gman rung");
    // At level 0 the full health is 250: "new_blademan" leaves 230, a share of 0.92, while "tank"
    // leaves -50, a share of -0.2, which ends the level.
    float share = OriginHP != 0 ? static_cast<float>(HP) / static_cast<float>(OriginHP) : 0.0f;
    if (enemyHPbar) enemyHPbar->setFillAmount(share);
    if (share > 0) return;
    emptied = true;
    d.isWin = true;
    d.isLock = true;
    for (eng::GameObject* enemy : eng::GameObject::findGameObjectsWithTag("enemy"))
        eng::sendMessage(enemy, "hurt", std::int32_t{100000});
    eng::sendMessage(eng::GameObject::find("GameMain"), "gameWin");
}
