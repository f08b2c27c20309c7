#pragma once
// The ads SDK's rewarded-ad controller as a scene component: it loads a rewarded ad of its unit id
// when it starts and shows it on request, telling the caller when the player earned the reward.
//
// - When it starts it reads the app's ad settings (`MobileAds::settings()`): their rewarded unit id
//   unless scene data or code gave one, and the request every load carries (built once).
// - `show(onEarned)` shows the loaded ad and starts loading the next one; `onEarned` runs (on a later
//   frame) once the reward is earned. With none loaded (still loading, or the SDK had none to give)
//   it shows nothing, returns false, logs "Rewarded ad is not ready yet." and `onEarned` never runs.
// - The reward callback belongs to the caller: it runs even if the controller was destroyed
//   meanwhile (a caller whose objects may go first guards them itself, e.g. with a Ref).
// - A load answer that arrives after the component was destroyed is dropped.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/Ads.h"

namespace eng {

class RewardedAdController : public Component {
public:
    std::string adUnitId;
    bool loadOnStart = true;

    static void describe(TypeBuilder<RewardedAdController>& t) {
        t.field("adUnitId", &RewardedAdController::adUnitId).field("loadOnStart", &RewardedAdController::loadOnStart);
        t.handler("LoadAd", &RewardedAdController::LoadAd);
    }

    void start() override;
    void LoadAd();
    bool show(std::function<void()> onEarned);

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

}  // namespace eng
