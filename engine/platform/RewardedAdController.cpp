/*
 * Passes the unit id and request to the platform's rewarded-ad calls; show gives the platform's
 * own result both to afterShow and to its caller.
 */
#include "engine/platform/RewardedAdController.h"

#include <utility>

namespace eng {

void RewardedAdController::requestAd(std::function<void(bool loaded)> onLoaded) {
    MobileAds::platform().loadRewarded(adUnitId, request, std::move(onLoaded));
}

bool RewardedAdController::show(std::function<void()> onEarned) {
    if (!takeLoaded()) return false;
    bool shown = MobileAds::platform().showRewarded(adUnitId, std::move(onEarned));
    afterShow(shown);
    return shown;
}

}  // namespace eng
