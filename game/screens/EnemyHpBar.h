#pragma once
// The enemy base's health bar "enemyhppbr". Heroes that walk past the enemy base, and the tank at
// the end of its run, send it "hurt" with their object name; each name costs a fixed amount of
// health, shakes the wall ("Tuong gman rung") and redraws the fill as HP / OriginHP. When the
// health reaches zero the level is won: the win and lock flags are set, every enemy gets a lethal
// "hurt" 100000 and "GameMain" gets "gameWin". A lost level (GameData.isFail) ignores every hit too,
// so nothing arriving after a loss can win it.
//
// Health is 700 × level + 250. It is taken when the bar starts and again when the start overlay
// starts a level (`initHP`), so it follows the level actually played. The bar keeps its own
// `emptied` flag beside GameData's lock: the fader resets the lock before the next scene has
// replaced this one (an asynchronous load keeps the old battle running under the black cover), and
// a level must still be won only once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class EnemyHpBar : public eng::Component {
public:
    eng::Ref<eng::UIImage> enemyHPbar;
    std::vector<std::int32_t> HPs{230, 1000, 1500, 2000, 5000, 8000};  // kept for scene data
    std::int32_t HP = 0;
    std::int32_t OriginHP = 0;
    eng::Ref<eng::Text> txtenemy;
    eng::Ref<eng::GameObject> panelGameOver;  // kept for scene data
    bool emptied = false;

    static void describe(eng::TypeBuilder<EnemyHpBar>& t) {
        t.field("enemyHPbar", &EnemyHpBar::enemyHPbar)
            .field("HPs", &EnemyHpBar::HPs)
            .field("HP", &EnemyHpBar::HP)
            .field("OriginHP", &EnemyHpBar::OriginHP)
            .field("txtenemy", &EnemyHpBar::txtenemy)
            .field("panelGameOver", &EnemyHpBar::panelGameOver);
        t.handler("hurt", &EnemyHpBar::hurt).handler("initHP", &EnemyHpBar::initHP);
    }

    void start() override;

    void hurt(const std::string& tname);
    // Full health for the current GameData::cLevel.
    void initHP();

    // The driver's test mode (level -1) counts as the first level, so health stays positive.
    static std::int32_t healthFor(std::int32_t level) { return 700 * (level < 0 ? 0 : level) + 250; }
    // Health taken by one arrival of that name (0 for names outside the table).
    static std::int32_t damageOf(std::string_view name);
};
