#pragma once
// The title screen of "MainMenu": start (to the hero upgrade screen of "LevelMenu" through the
// fader, code 2), more apps (a web page of the studio's apps; the address is `moreAppsUrl`), a
// review button without an action, the platform leaderboard ("btnGC"), and the music and effect
// mute toggles (on = muted, stored under "sound" and "sfx"). Its start is the first use of
// GameManager in a fresh process, so the stored settings are read before they are shown.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

class PanelMain : public eng::Component {
public:
    static constexpr const char* kMoreAppsUrl =
        "https://itunes.apple.com/WebObjects/MZSearch.woa/wa/search"
        "?submit=seeAllLockups&media=software&entity=software&term=morvine";

    eng::Ref<eng::Text> btnStart;
    eng::Ref<eng::Text> btnMore;
    eng::Ref<eng::Text> btnReview;
    eng::Ref<eng::GameObject> titleCN;  // kept for scene data
    eng::Ref<eng::GameObject> titleEN;  // kept for scene data
    eng::Ref<eng::Toggle> toggleMusic;
    eng::Ref<eng::Toggle> toggleSFX;
    eng::Ref<eng::GameObject> panelFade;
    std::string moreAppsUrl = kMoreAppsUrl;

    static void describe(eng::TypeBuilder<PanelMain>& t) {
        t.field("btnStart", &PanelMain::btnStart)
            .field("btnMore", &PanelMain::btnMore)
            .field("btnReview", &PanelMain::btnReview)
            .field("titleCN", &PanelMain::titleCN)
            .field("titleEN", &PanelMain::titleEN)
            .field("toggleMusic", &PanelMain::toggleMusic)
            .field("toggleSFX", &PanelMain::toggleSFX)
            .field("panelFade", &PanelMain::panelFade)
            .field("moreAppsUrl", &PanelMain::moreAppsUrl);
        t.handler("OnClick", &PanelMain::OnClick).handler("OnToggle", &PanelMain::OnToggle);
    }

    void start() override;

    void OnClick(eng::GameObject* g);
    void OnToggle(eng::GameObject* toggle);
};
