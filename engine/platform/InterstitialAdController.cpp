/*
 * Passes the unit id and request to the platform's interstitial calls and registers both ad
 * controllers as components; ShowAd stops when takeLoaded says no, otherwise it hands the show
 * result to afterShow.
 */
#include "engine/platform/InterstitialAdController.h"

#include <utility>

#include "engine/platform/RewardedAdController.h"

namespace eng {

void InterstitialAdController::requestAd(std::function<void(bool loaded)> onLoaded) {
    MobileAds::platform().loadInterstitial(adUnitId, request, std::move(onLoaded));
}

void InterstitialAdController::ShowAd() {
    if (!takeLoaded()) return;
    afterShow(MobileAds::platform().showInterstitial(adUnitId));
}

void registerPlatformTypes() {
    registerComponent<InterstitialAdController>("InterstitialAdController");
    registerComponent<RewardedAdController>("RewardedAdController");
}

}  // namespace eng
