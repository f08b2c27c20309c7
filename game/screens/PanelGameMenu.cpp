/*
 * Tells the pressed button by its object name and resumes, leaves through the fader or opens the
 * tutorial, then hides the menu. A null or unknown object just hides it, with the time scale left
 * as it was.
 */
#include "game/screens/PanelGameMenu.h"

#include "game/battle/GameData.h"
#include "game/screens/ScreenUtil.h"

namespace {
eng::GameObject* objectOf(const eng::Ref<eng::Button>& b) { return b ? &b->gameObject() : nullptr; }
}  // namespace

void PanelGameMenu::refreshView() {
    screens::setLabel(screens::firstText(objectOf(btnResume)), "btnResume");
    screens::setLabel(screens::firstText(objectOf(btnRetry)), "btnRestart");
    screens::setLabel(screens::firstText(objectOf(btnTitle)), "btnMainMenu");
    screens::setLabel(screens::firstText(objectOf(btnTutor)), "btnTutorial");
}

void PanelGameMenu::leave(std::int32_t code) {
    GameData& d = GameData::getInstance();
    d.init();
    screens::setActive(panelFade, true);
    eng::sendMessage(panelFade, "returnTitle", code);
    // Read after init, so this is the reset scale and not the one saved at the pause. The fader
    // darkens in physics steps and would stand still if the scale remained 0.
    eng::Time::setTimeScale(d.timeScale);
}

void PanelGameMenu::OnClick(eng::GameObject* g) {
    GameData& d = GameData::getInstance();
    const std::string name = g ? g->name() : std::string();
    if (name == "btnResume") {
        eng::Time::setTimeScale(d.timeScale);
    } else if (name == "btnRetry") {
        leave(3);
    } else if (name == "btnTitle") {
        leave(-1);
        d.cLevel = 0;
    } else if (name == "btnLevel") {
        leave(2);
    } else if (name == "btnTutorial") {
        screens::setActive(PanelTutor, true);
        eng::sendMessage(PanelTutor, "refresh");
    }
    gameObject().setActive(false);
}
