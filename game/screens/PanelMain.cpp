#include "game/screens/PanelMain.h"

#include <cstring>

#include "engine/app/Application.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Platform.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/screens/ScreenUtil.h"

void PanelMain::start() {
    GameManager& gm = GameManager::getInstance();
    screens::setLabel(btnStart, "btnStart");
    screens::setLabel(btnMore, "btnMore");
    screens::setLabel(btnReview, "btnReview");
    panelFade = eng::GameObject::find("PanelFade");
    const GameData& d = GameData::getInstance();
    // Setting a toggle notifies its bindings like a press does: with the toggles on in the scene
    // data, an unmuted start plays the title music through OnToggle.
    if (toggleMusic) toggleMusic->setIsOn(d.isSoundOn == 1);
    if (toggleSFX) toggleSFX->setIsOn(d.isSfxOn == 1);
    gm.hideBanner(true);
}

void PanelMain::OnClick(eng::GameObject* g) {
    const std::string name = g ? g->name() : std::string();
    if (name == "btnStart") {
        eng::sendMessage(panelFade, "returnTitle", std::int32_t{2});
    } else if (name == "btnMore") {
        if (std::strcmp(eng::platformKind(), "WP8Player") == 0) return;
        // A headless run only records the request; a window opens the page with the desktop's opener.
        if (eng::Application::isHeadless())
            eng::Application::openURL(moreAppsUrl);
        else
            eng::openUrl(moreAppsUrl);
    } else if (name == "btnGC") {
        GameManager::getInstance().ShowLeaderboard();
    }
}

void PanelMain::OnToggle(eng::GameObject* toggleObject) {
    eng::Toggle* toggle = toggleObject ? toggleObject->getComponent<eng::Toggle>() : nullptr;
    if (!toggle) return;
    GameData& d = GameData::getInstance();
    GameManager& gm = GameManager::getInstance();
    bool on = toggle->isOn();
    if (toggleObject->name() == "ToggleMusic") {
        d.isSoundOn = on ? 1 : 0;
        if (on)
            gm.stopBGMusic();
        else
            gm.playMusic("bgsound", false);
        eng::SettingsStore::get().setInt("sound", d.isSoundOn);
    } else if (toggleObject->name() == "ToggleSfx") {
        d.isSfxOn = on ? 1 : 0;
        if (on) gm.stopAllSFX();
        eng::SettingsStore::get().setInt("sfx", d.isSfxOn);
    }
}
