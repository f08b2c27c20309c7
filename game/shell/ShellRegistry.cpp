/*
 * Makes the shell's components known by name, along with the UI and console types they are used
 * with, the "Say" dialogue task and the source of the ads settings. That source is a callback, so
 * the settings asset is loaded when the ads layer asks for it and not during registration. Call
 * this before scene data that names these components is read and before the ad controllers start.
 */
#include "game/shell/ShellRegistry.h"

#include "engine/core/Reflection.h"
#include "engine/platform/Ads.h"
#include "engine/platform/DeveloperConsole.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/AdsSettingObjectScript.h"
#include "game/shell/CleanMissScriptInGameObject.h"
#include "game/shell/GameobjectManager.h"
#include "game/shell/LangugeItemSlot.h"
#include "game/shell/Pellowind_Debug.h"
#include "game/shell/QuanLyHuongDan.h"
#include "game/shell/Say.h"
#include "game/shell/SceneLoadManager.h"
#include "game/shell/SettingManager.h"
#include "game/shell/StudioManager.h"
#include "game/shell/TessaryNotifications.h"
#include "game/shell/TestAPIManager.h"
#include "game/shell/UIButtonDebug.h"
#include "game/shell/UIFPS.h"
#include "game/shell/TermsAndConditionsManager.h"

void registerShellTypes() {
    // The flag makes repeated calls harmless: a second one returns before anything is registered
    // twice.
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerUiTypes();
    // The quoted names are the ones scene data uses, so they must stay the same even if a class is
    // renamed.
    eng::registerComponent<StudioManager>("StudioManager");
    eng::registerComponent<SceneLoadManager>("SceneLoadManager");
    eng::registerComponent<GameobjectManager>("GameobjectManager");
    eng::registerComponent<CleanMissScriptInGameObject>("CleanMissScriptInGameObject");
    eng::registerComponent<SettingManager>("SettingManager");
    // `SettingManager::start` looks for this component on every language button it copies.
    eng::registerComponent<LangugeItemSlot>("LangugeItemSlot");
    eng::registerComponent<TermsAndConditionsManager>("TermsAndConditionsManager");
    eng::registerComponent<QuanLyHuongDan>("QuanLyHuongDan");
    eng::registerComponent<TessaryNotifications>("TessaryNotifications");
    eng::registerConsoleTypes();
    eng::registerComponent<UIButtonDebug>("UIButtonDebug");
    eng::registerComponent<UIFPS>("UIFPS");
    eng::registerComponent<TestAPIManager>("TestAPIManager");
    eng::registerComponent<Pellowind_Debug>("Pellowind_Debug");
    // "Say" is an action task, not a component, so it registers through its own factory.
    Say::registerTask();
    // The ad controllers read "AdmobSetting" when they start.
    eng::MobileAds::setSettingsSource(
        []() -> std::shared_ptr<const eng::AdSettings> { return AdsSettingObjectScript::load().shared(); });
}
