/*
 * A static flag turns each call after the first into a no-op, so registration can be requested
 * repeatedly while the engine receives each of the four components, with its fixed name, just
 * once.
 */
#include "game/bundles/BundleRegistry.h"

#include "engine/core/Reflection.h"
#include "game/bundles/AssetBundleManager.h"
#include "game/bundles/UIAssetBundleErrorPanel.h"
#include "game/bundles/UIAssetBundleLoading.h"

void registerBundleTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerComponent<Quenbrix::AssetBundleManager>("AssetBundleManager");
    eng::registerComponent<Quenbrix::UIAssetBundleLoading>("UIAssetBundleLoading");
    eng::registerComponent<Quenbrix::UIAssetBundleErrorHandler>("UIAssetBundleErrorHandler");
    eng::registerComponent<Quenbrix::UIAssetBundleErrorPanel>("UIAssetBundleErrorPanel");
}
