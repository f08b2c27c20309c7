#pragma once
// The ads SDK's rewarded-ad controller as a scene component: it loads a rewarded ad of its unit id
// when it starts and shows it on request, telling the caller when the player earned the reward.
//
// - Unit id and request come from the app's ad settings when it starts (see AdUnitController).
// - `show(onEarned)` shows the loaded ad and starts loading the next one; `onEarned` runs (on a later
//   frame) once the reward is earned. With none loaded (still loading, or the SDK had none to give)
//   it shows nothing, returns false, logs "Rewarded ad is not ready yet." and `onEarned` never runs.
// - The reward callback belongs to the caller: it runs even if the controller was destroyed
//   meanwhile (a caller whose objects may go first guards them itself, e.g. with a Ref).
// - A load answer that arrives after the component was destroyed is dropped.
// Main thread only.
#include <functional>

#include "engine/platform/AdUnitController.h"

namespace eng {

class RewardedAdController : public AdUnitController {
public:
    RewardedAdController() : AdUnitController(AdFormat::Rewarded, "Rewarded") {}

    static void describe(TypeBuilder<RewardedAdController>& t) {
        t.field("adUnitId", &RewardedAdController::adUnitId).field("loadOnStart", &RewardedAdController::loadOnStart);
        t.handler("LoadAd", &RewardedAdController::LoadAd);
    }

    bool show(std::function<void()> onEarned);

private:
    void requestAd(std::function<void(bool loaded)> onLoaded) override;
};

}  // namespace eng
