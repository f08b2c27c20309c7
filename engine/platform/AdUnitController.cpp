/*
 * Runs the load, show and reload cycle of one ad unit: LoadAd marks a load pending, its callback
 * settles the flags, takeLoaded uses up the ad, and afterShow starts the next load.
 */
#include "engine/platform/AdUnitController.h"

#include <utility>

#include "engine/base/Log.h"

namespace eng {

void AdUnitController::start() {
    if (std::shared_ptr<const AdSettings> settings = MobileAds::settings()) {
        if (adUnitId.empty()) adUnitId = settings->adUnitId(format_);
        request = settings->CreateAdRequest();
    }
    if (loadOnStart) LoadAd();
}

void AdUnitController::LoadAd() {
    if (loading_) return;
    loading_ = true;
    loaded_ = false;
    std::uint32_t serial = ++loadSerial_;
    // The callback holds a Ref and the serial instead of a bare this, because the answer may come
    // in a later frame.
    Ref<AdUnitController> self(this);
    requestAd([self, serial](bool ok) {
        AdUnitController* c = self.get();
        if (!c || c->loadSerial_ != serial) return;
        c->loading_ = false;
        c->loaded_ = ok;
        if (!ok) Log::warning(std::string(c->kind_) + " ad failed to load: " + c->adUnitId);
    });
}

bool AdUnitController::takeLoaded() {
    if (!loaded_) {
        Log::info(std::string(kind_) + " ad is not ready yet.");
        return false;
    }
    loaded_ = false;
    return true;
}

void AdUnitController::afterShow(bool shown) {
    if (shown) ++shown_;
    else Log::info(std::string(kind_) + " ad is not ready yet.");
    LoadAd();
}

}  // namespace eng
