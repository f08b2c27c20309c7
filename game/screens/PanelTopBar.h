#pragma once
// The battle's top bar "PanelTopBar": coins, population (heroes on the field over the cap, red
// when above it), rage, support boxes, the level number and the level clock; it hides the HUD
// icons' lock covers as levels are reached and carries the 3x speed toggle, the pause button and
// the music and effect mute toggles (on = muted).
//
// Enabling the bar starts a level's bookkeeping: GameManager exists (the stored settings are read
// on first use), the per-level state is reset (GameData::init), the counters are drawn and the
// one-second clock starts. The clock counts game time: it stands still while paused and runs
// three times as fast at speed 3. Anything that changes a counter sends the bar "refreshView".
#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

class PanelTopBar : public eng::Component {
public:
    eng::Ref<eng::Text> textCoin;
    eng::Ref<eng::Text> textPeople;
    eng::Ref<eng::Text> textRage;
    eng::Ref<eng::Text> textTime;
    eng::Ref<eng::Text> textNsuperbox;
    eng::Ref<eng::Text> textMenu;
    eng::Ref<eng::Transform> mainBG;
    eng::Ref<eng::Toggle> toggleMusic;
    eng::Ref<eng::Toggle> toggleSFX;
    eng::Ref<eng::Text> level;
    eng::Ref<eng::GameObject> lock1;
    eng::Ref<eng::GameObject> lock2;
    eng::Ref<eng::GameObject> lock3;
    eng::Ref<eng::GameObject> lock4;
    eng::Ref<eng::GameObject> lock5;
    eng::Ref<eng::GameObject> lock6;
    eng::Ref<eng::GameObject> locksupport;
    eng::Ref<eng::GameObject> panelGameMenu;

    static void describe(eng::TypeBuilder<PanelTopBar>& t);

    void onEnable() override;

    void refreshView();
    void refreshTime();
    eng::Routine tick();
    void upSpeed(eng::GameObject* target);
    void OnClickMainMenu();
    void OnToggleMusic(eng::GameObject* toggle);

    // The clock text of a number of seconds: "mm:ss", minutes not capped ("100:00").
    static std::string clockText(std::int32_t seconds);
};
