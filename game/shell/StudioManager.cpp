/*
 * Applies app-wide settings on waking; later copies leave `instance` alone.
 */
#include "game/shell/StudioManager.h"

#include "engine/core/Time.h"

void StudioManager::awake() {
    if (!instance) instance = this;
    eng::Time::setTargetFrameRate(30);
    eng::dontDestroyOnLoad(gameObject());
}
