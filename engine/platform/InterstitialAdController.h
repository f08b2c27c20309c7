#pragma once
// The ads SDK's interstitial controller as a scene component: it loads an interstitial of its unit
// id when it starts and shows it on request.
//
// - When it starts it reads the app's ad settings (`MobileAds::settings()`): their interstitial unit
//   id unless scene data or code gave one, and the request every load carries (built once).
// - `ShowAd()` shows the loaded interstitial and starts loading the next one. With none loaded
//   (still loading, or the SDK had none to give) it shows nothing and logs
//   "Interstitial ad is not ready yet." — the caller goes on either way.
// - A load answer that arrives after the component was destroyed is dropped.
// Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/Ads.h"

namespace eng {

class InterstitialAdController : public Component {
public:
    std::string adUnitId;
    bool loadOnStart = true;

    static void describe(TypeBuilder<InterstitialAdController>& t) {
        t.field("adUnitId", &InterstitialAdController::adUnitId).field("loadOnStart", &InterstitialAdController::loadOnStart);
        t.handler("ShowAd", &InterstitialAdController::ShowAd).handler("LoadAd", &InterstitialAdController::LoadAd);
    }

    void start() override;
    void LoadAd();
    void ShowAd();

    bool isLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }
    int shownCount() const { return shown_; }

    // The request every load of this controller carries (built from the settings when it starts).
    AdRequest request;

private:
    bool loaded_ = false;
    bool loading_ = false;
    int shown_ = 0;
    std::uint32_t loadSerial_ = 0;
};

// Registers the platform area's components (InterstitialAdController, RewardedAdController) for
// scenes. Idempotent.
void registerPlatformTypes();

}  // namespace eng
