/*
 * Makes the screen components known to the engine under fixed names, after the UI types they are
 * used with. One call does all of it and later calls do nothing, so it can be called from several
 * places.
 */
#include "game/screens/ScreenRegistry.h"

#include "engine/core/Reflection.h"
#include "engine/ui/UiSystem.h"
#include "game/screens/EnemyHpBar.h"
#include "game/screens/IconHero.h"
#include "game/screens/PanelConfirmSupport.h"
#include "game/screens/PanelFade.h"
#include "game/screens/PanelGameMenu.h"
#include "game/screens/PanelGameOver.h"
#include "game/screens/PanelMain.h"
#include "game/screens/PanelStartMenu.h"
#include "game/screens/PanelTip.h"
#include "game/screens/PanelTopBar.h"
#include "game/screens/PanelTutorial.h"
#include "game/screens/PanelUpGradeTip.h"
#include "game/screens/PanelUpgrade.h"
#include "game/screens/PanelWatchVideo.h"
#include "game/screens/SaveNotice.h"

void registerScreenTypes() {
    // The flag lasts as long as the process and is set before the work, so even a call made during
    // registration returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    // The screens' scenes name the UI components, so they are registered wherever the screens are
    // (the application installs the UI again after its input, so routing reads the same frame).
    eng::registerUiTypes();
    // The string is the name scenes and prefabs use, so it has to stay as it is when a class is
    // renamed. A new screen component needs its header above and a line here before scene data can
    // name it.
    eng::registerComponent<PanelFade>("PanelFade");
    eng::registerComponent<IconHero>("IconHero");
    eng::registerComponent<PanelTopBar>("PanelTopBar");
    eng::registerComponent<EnemyHpBar>("EnemyHpBar");
    eng::registerComponent<PanelStartMenu>("PanelStartMenu");
    eng::registerComponent<PanelTip>("PanelTip");
    eng::registerComponent<PanelGameOver>("PanelGameOver");
    eng::registerComponent<PanelGameMenu>("PanelGameMenu");
    eng::registerComponent<PanelTutorial>("PanelTutorial");
    eng::registerComponent<PanelConfirmSupport>("PanelConfirmSupport");
    eng::registerComponent<PanelUpgrade>("PanelUpgrade");
    eng::registerComponent<PanelUpGradeTip>("PanelUpGradeTip");
    eng::registerComponent<PanelWatchVideo>("PanelWatchVideo");
    eng::registerComponent<PanelMain>("PanelMain");
    eng::registerComponent<SaveNotice>("SaveNotice");
}
