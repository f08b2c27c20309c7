#include "game/online/OnlineRegistry.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/online/popup/Popup.h"
#include "game/online/popup/PopupManager.h"

void registerOnlineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerComponent<Popup>("Popup");
    eng::registerComponent<PopupManager>("PopupManager");
    // A reset engine is a fresh process for the popup queue too.
    eng::Engine::addResetHook([] { PopupManager::clearQueue(); });
}
