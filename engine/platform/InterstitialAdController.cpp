#include "engine/platform/InterstitialAdController.h"

#include "engine/base/Log.h"
#include "engine/platform/RewardedAdController.h"

namespace eng {

void InterstitialAdController::start() {
    if (std::shared_ptr<const AdSettings> settings = MobileAds::settings()) {
        if (adUnitId.empty()) adUnitId = settings->adUnitId(AdFormat::Interstitial);
        request = settings->CreateAdRequest();
    }
    if (loadOnStart) LoadAd();
}

void InterstitialAdController::LoadAd() {
    if (loading_) return;
    loading_ = true;
    loaded_ = false;
    std::uint32_t serial = ++loadSerial_;
    Ref<InterstitialAdController> self(this);
    MobileAds::platform().loadInterstitial(adUnitId, request, [self, serial](bool ok) {
        InterstitialAdController* c = self.get();
        if (!c || c->loadSerial_ != serial) return;
        c->loading_ = false;
        c->loaded_ = ok;
        if (!ok) Log::warning("Interstitial ad failed to load: " + c->adUnitId);
    });
}

void InterstitialAdController::ShowAd() {
    if (!loaded_) {
        Log::info("Interstitial ad is not ready yet.");
        return;
    }
    loaded_ = false;
    if (MobileAds::platform().showInterstitial(adUnitId)) ++shown_;
    else Log::info("Interstitial ad is not ready yet.");
    LoadAd();
}

void registerPlatformTypes() {
    registerComponent<InterstitialAdController>("InterstitialAdController");
    registerComponent<RewardedAdController>("RewardedAdController");
}

}  // namespace eng
