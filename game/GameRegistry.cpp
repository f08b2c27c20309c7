/*
 * Runs the register function of each game area in turn behind a one-time guard; scenes and prefabs
 * that name game components need this to have run first.
 */
#include "game/GameRegistry.h"

#include "engine/core/Reflection.h"
#include "game/battle/BattleRegistry.h"
#include "game/battle/UnitRegistry.h"
#include "game/bundles/BundleRegistry.h"
#include "game/online/OnlineRegistry.h"
#include "game/online/ScoreProfileRegistry.h"
#include "game/screens/ScreenRegistry.h"
#include "game/shared/SharedRegistry.h"
#include "game/shell/ShellRegistry.h"
#include "game/dialogue/DialogueRegistry.h"

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a call made from inside one of them returns at once.
    done = true;
    // Each game area adds its components here, e.g.:
    //   eng::registerComponent<zombieLv1>("zombieLv1");
    registerBattleTypes();
    registerUnitTypes();
    registerScreenTypes();
    registerSharedTypes();
    registerShellTypes();
    registerDialogueDisplayTypes();
    registerBundleTypes();
    registerOnlineTypes();
    registerScoreProfileTypes();
}
