#pragma once
// The ads SDK's interstitial controller as a scene component: it loads an interstitial of its unit
// id when it starts and shows it on request.
//
// - Unit id and request come from the app's ad settings when it starts (see AdUnitController).
// - `ShowAd()` shows the loaded interstitial and starts loading the next one. With none loaded
//   (still loading, or the SDK had none to give) it shows nothing and logs
//   "Interstitial ad is not ready yet." — the caller goes on either way.
// - A load answer that arrives after the component was destroyed is dropped.
// Main thread only.
#include "engine/platform/AdUnitController.h"

namespace eng {

class InterstitialAdController : public AdUnitController {
public:
    InterstitialAdController() : AdUnitController(AdFormat::Interstitial, "Interstitial") {}

    static void describe(TypeBuilder<InterstitialAdController>& t) {
        t.field("adUnitId", &InterstitialAdController::adUnitId).field("loadOnStart", &InterstitialAdController::loadOnStart);
        t.handler("ShowAd", &InterstitialAdController::ShowAd).handler("LoadAd", &InterstitialAdController::LoadAd);
    }

    void ShowAd();

private:
    void requestAd(std::function<void(bool loaded)> onLoaded) override;
};

// Registers the platform area's components (InterstitialAdController, RewardedAdController) for
// scenes. Idempotent.
void registerPlatformTypes();

}  // namespace eng
