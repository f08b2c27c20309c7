/*
 * Start claims the shared instance only while none is set; later copies stay scene-bound.
 */
#include "game/shell/TestAPIManager.h"

#include "engine/services/SettingsStore.h"

void TestAPIManager::start() {
    if (instance) return;
    instance = this;
    eng::dontDestroyOnLoad(gameObject());
}

void TestAPIManager::ResetCoins() { eng::SettingsStore::get().setInt(saveCoinsKey, 3000); }
