#pragma once
// The overlay over a freshly loaded battle: start over from the first level (after a confirmation)
// or continue at the newest unlocked level. Starting a level hides the overlay, shows the tutorial
// on the first level, shows the level-name notice, switches the enemy spawner on (waves begin),
// gives the enemy base the health of that level and redraws the top bar. After the fader's return
// code 3 the overlay starts the newest unlocked level at once, without showing itself.
//
// The level started is always one that exists: "continue" holds the newest unlocked level
// (`levelPassed`) to the spawner's wave tables, so after the last level is won it replays the last
// one and a stored value past the list (or below 0) never starts a level that has no waves. The
// progress itself (GameData and the settings store) is left as it stands, so such a replay is a
// replay: it pays 1 crystal and the upload names the stored `levelPassed`.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class PanelStartMenu : public eng::Component {
public:
    eng::Ref<eng::GameObject> btnStart;
    eng::Ref<eng::GameObject> btnCon;
    eng::Ref<eng::GameObject> btnYes;
    eng::Ref<eng::GameObject> btnNo;
    eng::Ref<eng::Text> gameText;
    eng::Ref<eng::GameObject> panelTutor;
    eng::Ref<eng::GameObject> panelTip;

    static void describe(eng::TypeBuilder<PanelStartMenu>& t) {
        t.field("btnStart", &PanelStartMenu::btnStart)
            .field("btnCon", &PanelStartMenu::btnCon)
            .field("btnYes", &PanelStartMenu::btnYes)
            .field("btnNo", &PanelStartMenu::btnNo)
            .field("gameText", &PanelStartMenu::gameText)
            .field("panelTutor", &PanelStartMenu::panelTutor)
            .field("panelTip", &PanelStartMenu::panelTip);
        t.handler("OnClick", &PanelStartMenu::OnClick).handler("continueLevel", &PanelStartMenu::continueLevel);
    }

    void start() override;

    void OnClick(eng::GameObject* g);
    void continueLevel();

    // The level "continue" starts: the newest unlocked one, within 0 .. levels - 1 (no clamp when
    // the scene has no spawner tables).
    static std::int32_t newestLevel();

private:
    void startLevel();
    void showAsking(bool asking);
};
