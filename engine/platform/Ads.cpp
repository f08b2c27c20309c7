/*
 * Forwards ad requests from static front functions to one process-wide platform object, and
 * supplies a platform that only logs and records them. The state behind the front is created on
 * first use, which also registers its reset with the engine. The logging platform keeps loaded
 * unit ids in multisets: a filled load adds one and a successful show takes one away. It settles
 * each outcome during the call but posts the callback to the main thread queue.
 */
#include "engine/platform/Ads.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {

struct AdsState {
    std::unique_ptr<AdsPlatform> platform = std::make_unique<LoggingAdsPlatform>();
    RequestConfiguration config;
    bool initialized = false;
    std::function<std::shared_ptr<const AdSettings>()> settingsSource;  // kept by reset
    std::optional<AdRequest> bannerRequest;                             // built at the first banner
    // Bumped by reset, so callbacks queued before it are dropped.
    std::uint64_t epoch = 0;
};

AdsState& state() {
    // A local static's initialiser runs once, so the reset hook is registered a single time
    // however often the front is used. The object is not deleted, so the reference stays valid
    // even while other statics are destroyed at exit.
    static AdsState* s = [] {
        auto* st = new AdsState();  // lives for the process
        Engine::addResetHook([] { MobileAds::reset(); });
        return st;
    }();
    return *s;
}

std::string joinKeywords(const AdRequest& request) {
    std::string out;
    // The keyword set is a shared pointer that a caller may clear; null reads as no keywords. A
    // std::set iterates in sorted order, so "rpg" and "action" give "action,rpg".
    if (!request.keywords) return out;
    for (const std::string& k : *request.keywords) {
        if (!out.empty()) out += ",";
        out += k;
    }
    return out;
}

}  // namespace

const char* adTagName(AdTag tag) {
    switch (tag) {
        case AdTag::False: return "false";
        case AdTag::True: return "true";
        default: return "unspecified";
    }
}

const char* adSizeName(AdSize size) {
    switch (size) {
        case AdSize::Banner: return "Banner";
        case AdSize::LargeBanner: return "LargeBanner";
        case AdSize::MediumRectangle: return "MediumRectangle";
        case AdSize::FullBanner: return "FullBanner";
        case AdSize::Leaderboard: return "Leaderboard";
        case AdSize::SmartBanner: return "SmartBanner";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Banner";
}

const char* adPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return "Top";
        case AdPosition::Bottom: return "Bottom";
        case AdPosition::TopLeft: return "TopLeft";
        case AdPosition::TopRight: return "TopRight";
        case AdPosition::BottomLeft: return "BottomLeft";
        case AdPosition::BottomRight: return "BottomRight";
        case AdPosition::Center: return "Center";
    }
    return "Bottom";
}

// ---- the logging stand-in ----

void LoggingAdsPlatform::record(std::string what, std::string detail) {
    std::string line = "Ads: " + what;
    if (!detail.empty()) line += " " + detail;
    // The line is built and logged before the strings are moved into the list, since the moves
    // leave them unspecified.
    Log::info(line);
    calls_.push_back({std::move(what), std::move(detail)});
}

std::size_t LoggingAdsPlatform::count(const std::string& what) const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.what == what; }));
}

void LoggingAdsPlatform::initialize(std::function<void()> onComplete) {
    record("initialize", "");
    if (onComplete) MainThread::post(std::move(onComplete));
}

void LoggingAdsPlatform::setRequestConfiguration(const RequestConfiguration& config) {
    // Ids are joined with a comma before each one but the first: "a" and "b" give "a,b". A null
    // list logs as an empty one.
    std::string devices;
    if (config.testDeviceIds)
        for (const std::string& d : *config.testDeviceIds) devices += (devices.empty() ? "" : ",") + d;
    record("setRequestConfiguration", "rating=" + config.maxAdContentRating +
                                          " childDirected=" + adTagName(config.tagForChildDirectedTreatment) +
                                          " underAge=" + adTagName(config.tagForUnderAgeOfConsent) +
                                          " testDevices=[" + devices + "]");
}

void LoggingAdsPlatform::showBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                    const AdRequest& request) {
    bannerVisible_ = true;
    record("showBanner", "unit=" + adUnitId + " size=" + adSizeName(size) + " position=" + adPositionName(position) +
                             " keywords=[" + joinKeywords(request) + "]");
}

void LoggingAdsPlatform::hideBanner() {
    bannerVisible_ = false;
    record("hideBanner", "");
}

void LoggingAdsPlatform::destroyBanner() {
    bannerVisible_ = false;
    record("destroyBanner", "");
}

void LoggingAdsPlatform::loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                          std::function<void(bool)> onLoaded) {
    record("loadInterstitial", "unit=" + adUnitId + " keywords=[" + joinKeywords(request) + "]");
    // The outcome is fixed here, so changing fillInterstitials before the posted callback runs
    // does not alter this answer. The id is stored at once, so a show can succeed even before
    // onLoaded has run.
    bool filled = fillInterstitials;
    if (filled) loaded_.insert(adUnitId);
    if (onLoaded) MainThread::post([cb = std::move(onLoaded), filled] { cb(filled); });
}

bool LoggingAdsPlatform::showInterstitial(const std::string& adUnitId) {
    auto it = loaded_.find(adUnitId);
    if (it == loaded_.end()) {
        record("showInterstitial", "unit=" + adUnitId + " not loaded");
        return false;
    }
    // Erasing by iterator removes one entry; erasing by key would drop every load of this unit.
    // Two filled loads of one unit therefore allow two shows.
    loaded_.erase(it);
    ++interstitialsShown_;
    record("showInterstitial", "unit=" + adUnitId);
    return true;
}

void LoggingAdsPlatform::loadRewarded(const std::string& adUnitId, const AdRequest& request,
                                      std::function<void(bool)> onLoaded) {
    record("loadRewarded", "unit=" + adUnitId + " keywords=[" + joinKeywords(request) + "]");
    // Same scheme as interstitials, with a separate flag and set, so an interstitial load never
    // makes a rewarded show succeed.
    bool filled = fillRewarded;
    if (filled) loadedRewarded_.insert(adUnitId);
    if (onLoaded) MainThread::post([cb = std::move(onLoaded), filled] { cb(filled); });
}

bool LoggingAdsPlatform::showRewarded(const std::string& adUnitId, std::function<void()> onEarned) {
    auto it = loadedRewarded_.find(adUnitId);
    if (it == loadedRewarded_.end()) {
        record("showRewarded", "unit=" + adUnitId + " not loaded");
        return false;
    }
    loadedRewarded_.erase(it);
    ++rewardedShown_;
    record("showRewarded", "unit=" + adUnitId);
    // Posted, so the caller gets true back before the reward callback runs.
    if (onEarned) MainThread::post(std::move(onEarned));
    return true;
}

// ---- the front ----

void MobileAds::initialize(std::function<void()> onComplete) {
    AdsState& s = state();
    // Stays empty when the caller gave no callback, so a platform that tests for one still sees
    // none.
    std::function<void()> done;
    if (onComplete) {
        // The wrapper remembers the epoch of this call. If it is 3 and a reset or platform change
        // makes it 4 before the queue runs, the comparison fails and cb is not called.
        std::uint64_t epoch = s.epoch;
        done = [epoch, cb = std::move(onComplete)] {
            if (state().epoch == epoch) cb();
        };
    }
    // Set on request, so isInitialized() is already true before onComplete runs.
    s.initialized = true;
    s.platform->initialize(std::move(done));
}

bool MobileAds::isInitialized() { return state().initialized; }

void MobileAds::setRequestConfiguration(const RequestConfiguration& config) {
    AdsState& s = state();
    // The copy shares its testDeviceIds list with the caller, so later edits to that list show
    // through requestConfiguration().
    s.config = config;
    s.platform->setRequestConfiguration(config);
}

const RequestConfiguration& MobileAds::requestConfiguration() { return state().config; }

void MobileAds::showBanner(AdSize size, AdPosition position, const std::string& adUnitId, const AdRequest& request) {
    state().platform->showBanner(adUnitId, size, position, request);
}

void MobileAds::showBanner(AdSize size, AdPosition position) {
    AdsState& s = state();
    std::string unit;
    std::shared_ptr<const AdSettings> settings = MobileAds::settings();
    if (settings) unit = settings->adUnitId(AdFormat::Banner);
    // The unit id is asked for at each call, but the request is built once. A first banner without
    // settings keeps the empty request until reset.
    if (!s.bannerRequest) s.bannerRequest = settings ? settings->CreateAdRequest() : AdRequest{};
    s.platform->showBanner(unit, size, position, *s.bannerRequest);
}

void MobileAds::setSettingsSource(std::function<std::shared_ptr<const AdSettings>()> source) {
    state().settingsSource = std::move(source);
}

std::shared_ptr<const AdSettings> MobileAds::settings() {
    const auto& source = state().settingsSource;
    // Calling an empty std::function throws, so no source is answered with null here.
    return source ? source() : nullptr;
}

void MobileAds::hideBanner() { state().platform->hideBanner(); }
void MobileAds::destroyBanner() { state().platform->destroyBanner(); }

AdsPlatform& MobileAds::platform() { return *state().platform; }

void MobileAds::setPlatform(std::unique_ptr<AdsPlatform> platform) {
    AdsState& s = state();
    // The assignment destroys the previous platform, so references from platform() and pointers
    // from logging() must not be kept across this call.
    s.platform = platform ? std::move(platform) : std::make_unique<LoggingAdsPlatform>();
    ++s.epoch;
}

LoggingAdsPlatform* MobileAds::logging() { return dynamic_cast<LoggingAdsPlatform*>(state().platform.get()); }

void MobileAds::reset() {
    AdsState& s = state();
    s.platform = std::make_unique<LoggingAdsPlatform>();
    s.config = RequestConfiguration{};
    s.initialized = false;
    s.bannerRequest.reset();
    // Counts up instead of returning to zero: a callback that captured epoch 0 would otherwise
    // match again and run after the reset.
    ++s.epoch;
}

}  // namespace eng
