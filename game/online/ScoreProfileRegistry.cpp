#include "game/online/ScoreProfileRegistry.h"

#include "engine/core/Reflection.h"
#include "game/online/score/GetTopScores.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/online/score/ScoreManager.h"
#include "game/online/score/UploadScore.h"

void registerScoreProfileTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerComponent<UploadScore>("UploadScore");
    eng::registerComponent<GetTopScores>("GetTopScores");
    eng::registerComponent<HighscoreSlot>("HighscoreSlot");
    eng::registerComponent<ScoreManager>("ScoreManager");
}
