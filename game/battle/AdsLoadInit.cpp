/*
 * Passes the component's wake-up straight on to the ads start-up.
 */
#include "game/battle/AdsLoadInit.h"

#include "engine/platform/Ads.h"

void AdsLoadInit::awake() { eng::MobileAds::initialize(); }
