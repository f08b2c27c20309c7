#include "engine/platform/RewardedAdController.h"

#include <utility>

#include "engine/base/Log.h"

namespace eng {

void RewardedAdController::start() {
    if (std::shared_ptr<const AdSettings> settings = MobileAds::settings()) {
        if (adUnitId.empty()) adUnitId = settings->adUnitId(AdFormat::Rewarded);
        request = settings->CreateAdRequest();
    }
    if (loadOnStart) LoadAd();
}

void RewardedAdController::LoadAd() {
    if (loading_) return;
    loading_ = true;
    loaded_ = false;
    std::uint32_t serial = ++loadSerial_;
    Ref<RewardedAdController> self(this);
    MobileAds::platform().loadRewarded(adUnitId, request, [self, serial](bool ok) {
        RewardedAdController* c = self.get();
        if (!c || c->loadSerial_ != serial) return;
        c->loading_ = false;
        c->loaded_ = ok;
        if (!ok) Log::warning("Rewarded ad failed to load: " + c->adUnitId);
    });
}

bool RewardedAdController::show(std::function<void()> onEarned) {
    if (!loaded_) {
        Log::info("Rewarded ad is not ready yet.");
        return false;
    }
    loaded_ = false;
    bool shown = MobileAds::platform().showRewarded(adUnitId, std::move(onEarned));
    if (shown) ++shown_;
    else Log::info("Rewarded ad is not ready yet.");
    LoadAd();
    return shown;
}

}  // namespace eng
