#pragma once
// The pause menu, opened by the top bar's pause button after it saved the time scale and paused:
// resume (at the saved scale), restart at the newest unlocked level (fader code 3), go to the
// start overlay of a new battle (code -1, first level), go to the level menu (code 2), or open the
// tutorial (the game stays paused until its play button). The restart, title and level answers
// reset the per-level state first, so they resume at scale 1 while the fader darkens.
#include "engine/core/Core.h"
#include "engine/ui/Button.h"

class PanelGameMenu : public eng::Component {
public:
    eng::Ref<eng::Button> btnResume;
    eng::Ref<eng::Button> btnTitle;
    eng::Ref<eng::Button> btnLevel;
    eng::Ref<eng::Button> btnTutor;
    eng::Ref<eng::Button> btnRetry;
    eng::Ref<eng::GameObject> PanelTutor;
    eng::Ref<eng::GameObject> panelFade;

    static void describe(eng::TypeBuilder<PanelGameMenu>& t) {
        t.field("btnResume", &PanelGameMenu::btnResume)
            .field("btnTitle", &PanelGameMenu::btnTitle)
            .field("btnLevel", &PanelGameMenu::btnLevel)
            .field("btnTutor", &PanelGameMenu::btnTutor)
            .field("btnRetry", &PanelGameMenu::btnRetry)
            .field("PanelTutor", &PanelGameMenu::PanelTutor)
            .field("panelFade", &PanelGameMenu::panelFade);
        t.handler("OnClick", &PanelGameMenu::OnClick).handler("refreshView", &PanelGameMenu::refreshView);
    }

    void start() override { refreshView(); }

    void refreshView();
    void OnClick(eng::GameObject* g);

private:
    void leave(std::int32_t code);
};
