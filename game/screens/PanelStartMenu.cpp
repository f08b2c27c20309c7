/*
 * Every way into a level sets GameData::cLevel first and then goes through startLevel, which reads
 * it back, hides the overlay and wakes the rest of the battle. OnClick picks the path from the
 * name of the pressed object, and start can take the continue path by itself.
 */
#include "game/screens/PanelStartMenu.h"

#include <algorithm>

#include "game/battle/GameData.h"
#include "game/battle/LevelGenerator.h"
#include "game/screens/EnemyHpBar.h"
#include "game/screens/PanelFade.h"
#include "game/screens/PanelTopBar.h"
#include "game/screens/ScreenUtil.h"

void PanelStartMenu::start() {
    screens::setLabel(screens::firstText(btnStart), "btnStart");
    screens::setLabel(screens::firstText(btnCon), "btnContinue");
    screens::setLabel(screens::firstText(btnYes), "btnYes");
    screens::setLabel(screens::firstText(btnNo), "btnNo");
    screens::setLabel(gameText, "startTip");
    if (PanelFade::returnType == 3) continueLevel();
}

void PanelStartMenu::showAsking(bool asking) {
    screens::setActive(btnStart, !asking);
    screens::setActive(btnCon, !asking);
    screens::setActive(btnYes, asking);
    screens::setActive(btnNo, asking);
    if (gameText) gameText->gameObject().setActive(asking);
}

void PanelStartMenu::OnClick(eng::GameObject* g) {
    if (!g) return;
    // The object's name is the only thing that tells the buttons apart, so renaming one in the
    // scene leaves its press without effect.
    const std::string& name = g->name();
    if (name == "btnStart") {
        showAsking(true);
    } else if (name == "btnContinue") {
        continueLevel();
    } else if (name == "btnYes") {
        // Only the level to play goes back to 0; levelPassed is not touched.
        GameData::getInstance().cLevel = 0;
        startLevel();
    } else if (name == "btnNo") {
        showAsking(false);
    }
}

std::int32_t PanelStartMenu::newestLevel() {
    std::int32_t level = std::max(GameData::getInstance().levelPassed, 0);
    std::int32_t count = screens::levelCount(nullptr);
    // With 10 wave tables, a stored 10 gives 9, the last index; a stored -2 was already raised to
    // 0.
    if (count > 0) level = std::min(level, count - 1);
    return level;
}

void PanelStartMenu::continueLevel() {
    GameData::getInstance().cLevel = newestLevel();
    startLevel();
}

void PanelStartMenu::startLevel() {
    GameData& d = GameData::getInstance();
    gameObject().setActive(false);
    if (d.cLevel == 0 && panelTutor) panelTutor->setActive(true);
    if (panelTip) {
        panelTip->setActive(true);
        eng::sendMessage(panelTip, "showLevel");
    }
    // GameObject::find returns active objects, so a step whose object is inactive or absent is
    // skipped silently.
    if (eng::GameObject* enemy = eng::GameObject::find("enemy"))
        if (auto* spawner = enemy->getComponent<LevelGenerator>()) spawner->setEnabled(true);
    if (eng::GameObject* bar = eng::GameObject::find("enemyhppbr"))
        if (auto* hp = bar->getComponent<EnemyHpBar>()) hp->initHP();
    if (eng::GameObject* top = eng::GameObject::find("PanelTopBar"))
        if (auto* topBar = top->getComponent<PanelTopBar>()) topBar->refreshView();
}
