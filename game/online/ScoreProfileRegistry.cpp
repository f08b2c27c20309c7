/*
 * Makes the score and profile components known to the engine's reflection, each under its class
 * name, once per run.
 */
#include "game/online/ScoreProfileRegistry.h"

#include "engine/core/Reflection.h"
#include "game/online/profile/CharacterNameUI.h"
#include "game/online/profile/UIAvatar.h"
#include "game/online/profile/UIAvatarSlot.h"
#include "game/online/profile/UIUserinfo_Small.h"
#include "game/online/score/GetTopScores.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/online/score/ScoreManager.h"
#include "game/online/score/UploadScore.h"

void registerScoreProfileTypes() {
    // Later calls return at once, so several callers may ask for the registration. The flag is a
    // plain bool, so calls must not overlap on different threads.
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerComponent<UploadScore>("UploadScore");
    eng::registerComponent<GetTopScores>("GetTopScores");
    eng::registerComponent<HighscoreSlot>("HighscoreSlot");
    eng::registerComponent<ScoreManager>("ScoreManager");
    eng::registerComponent<UIAvatar>("UIAvatar");
    eng::registerComponent<UIAvatarSlot>("UIAvatarSlot");
    eng::registerComponent<UIUserinfo_Small>("UIUserinfo_Small");
    eng::registerComponent<CharacterNameUI>("CharacterNameUI");
}
