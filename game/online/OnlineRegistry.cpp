/*
 * Binds the popup, chat and device component classes to the names that scene data uses for them,
 * and ties the clearing of the popup queue to an engine reset. It has to run before a scene that
 * names these components is loaded.
 */
#include "game/online/OnlineRegistry.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/online/chat/AutoButtonSizer.h"
#include "game/online/chat/ChatClient.h"
#include "game/online/chat/HellpBtn.h"
#include "game/online/chat/PanelAutoResize.h"
#include "game/online/chat/ThongTinNoiDungChat.h"
#include "game/online/device/ConfigManager.h"
#include "game/online/device/DeviceInfo.h"
#include "game/online/device/MoveObject.h"
#include "game/online/device/StudioSystemInfo.h"
#include "game/online/popup/Popup.h"
#include "game/online/popup/PopupManager.h"

void registerOnlineTypes() {
    // Nothing sets this back, so the reset hook at the end is added once however often the
    // function is called; without the flag each call would add another hook.
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerComponent<Popup>("Popup");
    eng::registerComponent<PopupManager>("PopupManager");
    eng::registerComponent<ChatClient>("ChatClient");
    eng::registerComponent<ThongTinNoiDungChat>("ThongTinNoiDungChat");
    eng::registerComponent<HellpBtn>("HellpBtn");
    eng::registerComponent<PanelAutoResize>("PanelAutoResize");
    eng::registerComponent<AutoButtonSizer>("AutoButtonSizer");
    eng::registerComponent<ConfigManager>("ConfigManager");
    eng::registerComponent<DeviceInfo>("DeviceInfo");
    eng::registerComponent<StudioSystemInfo>("StudioSystemInfo");
    eng::registerComponent<MoveObject>("MoveObject");
    // A reset engine is a fresh process for the popup queue too.
    eng::Engine::addResetHook([] { PopupManager::clearQueue(); });
}
