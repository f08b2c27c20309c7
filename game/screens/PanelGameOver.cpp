/*
 * Shows the totals of a finished level and turns the player's answer into the next scene. init,
 * run by start, writes the fixed labels and sets the clock going, while refreshView, run by
 * message, fills in the numbers and reports the score. Both read GameData, which must still hold
 * the ended level's totals and its isWin flag by then. OnClick adjusts cLevel and leaves the
 * loading to the fader, whose return code picks the scene.
 */
#include "game/screens/PanelGameOver.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/LevelGenerator.h"
#include "game/screens/ScoreUploadPort.h"
#include "game/screens/ScreenUtil.h"

void PanelGameOver::describe(eng::TypeBuilder<PanelGameOver>& t) {
    t.field("txt_title", &PanelGameOver::txt_title)
        .field("txt_totalbuild", &PanelGameOver::txt_totalbuild)
        .field("txt_timeused", &PanelGameOver::txt_timeused)
        .field("txt_totalkilled", &PanelGameOver::txt_totalkilled)
        .field("txt_unitscore", &PanelGameOver::txt_unitscore)
        .field("txt_totalscore", &PanelGameOver::txt_totalscore)
        .field("txt_bonus", &PanelGameOver::txt_bonus)
        .field("txt_bonusNum", &PanelGameOver::txt_bonusNum)
        .field("txt_totalbuildNum", &PanelGameOver::txt_totalbuildNum)
        .field("txt_timeusedNum", &PanelGameOver::txt_timeusedNum)
        .field("txt_totalkilledNum", &PanelGameOver::txt_totalkilledNum)
        .field("txt_unitscoreNum", &PanelGameOver::txt_unitscoreNum)
        .field("txt_totalscoreNum", &PanelGameOver::txt_totalscoreNum)
        .field("txt_btnLeft", &PanelGameOver::txt_btnLeft)
        .field("txt_btnRight", &PanelGameOver::txt_btnRight)
        .field("panelUpgrade", &PanelGameOver::panelUpgrade)
        .field("uploadScore", &PanelGameOver::uploadScore)
        .field("hightScore", &PanelGameOver::hightScore)
        .field("_LevelGenerator", &PanelGameOver::_LevelGenerator);
    // Messages reach these methods by the quoted names, so a rename must cover the senders too.
    t.handler("refreshView", &PanelGameOver::refreshView).handler("OnClick", &PanelGameOver::OnClick);
}

// The spawner is searched for once and then kept; if the scene has none, the count is asked for
// with null.
std::int32_t PanelGameOver::levelCount() {
    if (!_LevelGenerator) _LevelGenerator = eng::findObjectOfType<LevelGenerator>();
    return screens::levelCount(_LevelGenerator.get());
}

// Time counts against the player: a unitScore of 500 and an otherScore of 200 after 90 seconds
// give 610, while 10 and 0 after 90 seconds give -80.
std::int32_t PanelGameOver::totalScore() {
    const GameData& d = GameData::getInstance();
    // Worked out wide, so no sum of large scores can wrap round to a wrong sign.
    std::int64_t total = std::int64_t{d.unitScore} + d.otherScore - d.timeelaspe;
    // A total outside 32 bits stops at the nearer end: 2147483647 + 100 - 10 is 2147483737 and
    // becomes 2147483647. The cast below therefore loses nothing.
    total = std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(total);
}

// Only works out the number to show and adds no crystals itself. With levelPassed at 4, a won
// cLevel of 2 gives 1 and a won cLevel of 4 gives 3.
std::int32_t PanelGameOver::crystalBonus() {
    const GameData& d = GameData::getInstance();
    if (!d.isWin) return 0;
    return d.cLevel < d.levelPassed ? 1 : 3;
}

void PanelGameOver::init() {
    const GameData& d = GameData::getInstance();
    screens::setLabel(txt_title, d.isWin ? "missionAcc" : "missionFail");
    screens::setLabel(txt_totalbuild, "totalBuild");
    screens::setLabel(txt_timeused, "timeUsed");
    screens::setLabel(txt_totalkilled, "totalKilled");
    screens::setLabel(txt_unitscore, "unitScore");
    screens::setLabel(txt_totalscore, "totalScore");
    screens::setLabel(txt_bonus, "bonus");
    // cLevel counts from 0, so with 10 levels a cLevel of 8 still offers to continue and 9 offers
    // the main menu.
    screens::setLabel(txt_btnRight, d.cLevel < levelCount() - 1 ? "btnContinue" : "btnMainMenu");
    // Comes after the line above to replace its label, since a loss offers a retry on whichever
    // level it happens.
    if (!d.isWin) screens::setLabel(txt_btnRight, "btnRetry");
    // Saved before the scale becomes 1; in the other order the battle's own scale would be lost.
    screens::saveTimeScale();
    eng::Time::setTimeScale(1);
}

void PanelGameOver::refreshView() {
    GameData& d = GameData::getInstance();
    if (txt_timeusedNum) txt_timeusedNum->text = std::to_string(d.timeelaspe) + "s";
    if (txt_totalbuildNum) txt_totalbuildNum->text = std::to_string(d.heroBuild);
    if (txt_totalkilledNum) txt_totalkilledNum->text = std::to_string(d.enemyKilled);
    if (txt_unitscoreNum) txt_unitscoreNum->text = std::to_string(d.unitScore);
    std::int32_t total = totalScore();
    if (txt_totalscoreNum) txt_totalscoreNum->text = std::to_string(total);
    // Overwrites the former value without comparing, and does so before submitGameCenter, which is
    // handed no score.
    d.bestScore = total;
    eng::Log::info("levelPassed " + std::to_string(d.levelPassed));
    GameManager::getInstance().submitGameCenter();
    // The cast gives null both for an unset reference and for a component that is no
    // ScoreUploadPort, and the upload is then skipped.
    if (auto* uploader = dynamic_cast<ScoreUploadPort*>(uploadScore.get())) {
        // Name and score must be set first, because SendScoreLevel takes no arguments.
        uploader->setUploadLevelName(std::to_string(d.levelPassed));
        uploader->setUploadScore(total);
        uploader->SendScoreLevel();
    }
    screens::setActive(hightScore, true);
    if (txt_bonusNum) txt_bonusNum->text = "x" + std::to_string(crystalBonus());
}

void PanelGameOver::OnClick(eng::GameObject* g) {
    // Returns before the destroy below, so a call without an object leaves the panel standing.
    if (!g) return;
    GameData& d = GameData::getInstance();
    const std::string& name = g->name();
    if (name == "btnleft") {
        screens::setActive(panelUpgrade, true);
        eng::sendMessage(panelUpgrade, "refreshView");
        GameManager::getInstance().hideBanner(true);
    } else if (name == "btnright") {
        eng::GameObject* fade = screens::findAny("PanelFade");
        if (fade) fade->setActive(true);
        std::int32_t count = levelCount();
        std::int32_t code = 3;
        // With 10 levels, winning cLevel 3 moves it to 4 with code 3, and winning cLevel 9 goes
        // back to 0 with code -1. A loss keeps cLevel and code 3 on either branch.
        if (d.cLevel < count - 1) {
            if (d.isWin) d.cLevel += 1;
        } else if (d.isWin) {
            d.cLevel = 0;
            code = -1;
        }
        eng::sendMessage(fade, "returnTitle", code);
    }
    eng::destroy(gameObject());
}
