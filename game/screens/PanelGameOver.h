#pragma once
// The result panel of a battle, inactive until the level driver ends the level: it is made
// active, gets its win or fail flag and the message "refreshView", which shows the level's totals
// and the total score (unitScore + otherScore - seconds, possibly negative), makes the score the
// latest bestScore, reports it to the platform leaderboard, hands it to the score uploader and
// shows the top-scores panel and the crystal bonus. When it starts it writes its labels and sets
// the time scale back to 1 (the battle behind it runs on).
//
// Right button ("btnright"): the next level, a retry, or — after the last level is won — the start
// overlay with the first level; left button ("btnleft"): the hero upgrade screen. Either button
// destroys the panel.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class LevelGenerator;

class PanelGameOver : public eng::Component {
public:
    eng::Ref<eng::Text> txt_title;
    eng::Ref<eng::Text> txt_totalbuild;
    eng::Ref<eng::Text> txt_timeused;
    eng::Ref<eng::Text> txt_totalkilled;
    eng::Ref<eng::Text> txt_unitscore;
    eng::Ref<eng::Text> txt_totalscore;
    eng::Ref<eng::Text> txt_bonus;
    eng::Ref<eng::Text> txt_bonusNum;
    eng::Ref<eng::Text> txt_totalbuildNum;
    eng::Ref<eng::Text> txt_timeusedNum;
    eng::Ref<eng::Text> txt_totalkilledNum;
    eng::Ref<eng::Text> txt_unitscoreNum;
    eng::Ref<eng::Text> txt_totalscoreNum;
    eng::Ref<eng::Text> txt_btnLeft;
    eng::Ref<eng::Text> txt_btnRight;
    eng::Ref<eng::GameObject> panelUpgrade;
    // The score uploader: any component implementing ScoreUploadPort (unset: nothing is uploaded).
    eng::Ref<eng::Component> uploadScore;
    eng::Ref<eng::GameObject> hightScore;
    // The spawner whose wave tables count the levels; the scene's spawner when unset.
    eng::Ref<LevelGenerator> _LevelGenerator;

    static void describe(eng::TypeBuilder<PanelGameOver>& t);

    void start() override { init(); }

    void init();
    void refreshView();
    void OnClick(eng::GameObject* g);

    // The total score of the level in GameData.
    static std::int32_t totalScore();
    // The crystals a finished level gives (what the level driver adds): 3 for the newest level,
    // 1 for a replay, 0 for a loss.
    static std::int32_t crystalBonus();

private:
    std::int32_t levelCount();
};
