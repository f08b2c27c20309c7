/*
 * Registers the component types that battle scenes and prefabs refer to by name. The engine's
 * types go in first, then the game's own, and a static flag makes repeated calls do nothing. The
 * strings are the names used for lookup, so renaming a C++ class must leave its string alone
 * unless the scene data changes with it.
 */
#include "game/battle/BattleRegistry.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflection.h"
#include "engine/fx/FxTypes.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/InterstitialAdController.h"
#include "engine/render/RenderSystem.h"
#include "game/battle/AdsLoadInit.h"
#include "game/battle/ApiTest.h"
#include "game/battle/Basement.h"
#include "game/battle/ChangeBackground.h"
#include "game/battle/Const.h"
#include "game/battle/HeroPieces.h"
#include "game/battle/LevelGenerator.h"
#include "game/battle/Localization.h"
#include "game/battle/ObjectManager.h"
#include "game/battle/TestGenerator.h"
#include "game/battle/TestLaser.h"
#include "game/battle/Zombiepieces.h"
#include "game/battle/houseCrisp.h"
#include "game/battle/musicScript.h"

void registerBattleTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a nested call made while they run returns at once instead
    // of registering the types twice.
    done = true;
    // Engine components the battle scene names (the UI's are registered with the UI system, which
    // must be installed after input: registerUiTypes).
    eng::RenderSystem::registerTypes();
    eng::AudioSystem::registerTypes();
    eng::registerPhysics2DTypes();
    eng::registerFxTypes();
    eng::registerPlatformTypes();

    // A new battle component needs its own line here before a scene can name it. The string is
    // given separately from the type, and the two match in each line below.
    eng::registerComponent<Const>("Const");
    eng::registerComponent<Localization>("Localization");
    eng::registerComponent<musicScript>("musicScript");
    eng::registerComponent<TestGenerator>("TestGenerator");
    eng::registerComponent<LevelGenerator>("LevelGenerator");
    eng::registerComponent<Basement>("Basement");
    eng::registerComponent<houseCrisp>("houseCrisp");
    eng::registerComponent<HeroPieces>("HeroPieces");
    eng::registerComponent<Zombiepieces>("Zombiepieces");
    eng::registerComponent<ObjectManager>("ObjectManager");
    eng::registerComponent<ChangeBackground>("ChangeBackground");
    eng::registerComponent<ApiTest>("ApiTest");
    eng::registerComponent<TestLaser>("TestLaser");
    eng::registerComponent<AdsLoadInit>("AdsLoadInit");
}
