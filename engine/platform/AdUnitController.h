#pragma once
// What the interstitial and rewarded-ad controllers share: one ad unit loaded when the component
// starts, kept loaded until it is shown, and loaded again after each show.
//
// - When it starts it reads the app's ad settings (`MobileAds::settings()`): the unit id of its
//   format unless scene data or code gave one, and the request every load carries (built once).
// - A load answer that arrives after the component was destroyed, or after a newer load began, is
//   dropped.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/Ads.h"

namespace eng {

class AdUnitController : public Component {
public:
    std::string adUnitId;
    bool loadOnStart = true;

    void start() override;
    void LoadAd();

    bool isLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }
    int shownCount() const { return shown_; }

    // The request every load of this controller carries (built from the settings when it starts).
    AdRequest request;

protected:
    AdUnitController(AdFormat format, const char* kind) : format_(format), kind_(kind) {}

    // Asks the platform for one ad of `adUnitId`; `onLoaded` as the platform calls it.
    virtual void requestAd(std::function<void(bool loaded)> onLoaded) = 0;

    // Takes the loaded ad for showing: false (logging "<kind> ad is not ready yet.") when none is.
    bool takeLoaded();
    // After a show the platform accepted or refused: counts it or logs, then loads the next ad.
    void afterShow(bool shown);

private:
    AdFormat format_;
    const char* kind_;  // "Interstitial", "Rewarded": the log lines' first word
    bool loaded_ = false;
    bool loading_ = false;
    int shown_ = 0;
    std::uint32_t loadSerial_ = 0;
};

}  // namespace eng
