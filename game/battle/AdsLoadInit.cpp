/*
 * The configuration goes in before initialize, so the SDK starts with it already in place.
 */
#include "game/battle/AdsLoadInit.h"

#include "engine/platform/Ads.h"
#include "game/shell/AdsSettingObjectScript.h"

void AdsLoadInit::awake() {
    if (auto settings = AdsSettingObjectScript::load()) eng::MobileAds::setRequestConfiguration(settings->requestConfiguration());
    eng::MobileAds::initialize();
}
