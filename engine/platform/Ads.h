#pragma once
// The mobile ads SDK as the game asks for it: start-up, the request configuration, a banner,
// interstitials and rewarded ads. `MobileAds` is the front game code calls; behind it sits an `AdsPlatform`, which a
// phone build implements over its SDK. Desktop and headless builds use `LoggingAdsPlatform`, which
// shows nothing: it writes each request to the engine log and keeps a list of them for tests.
//
// - Requests made before `initialize` are passed on all the same (SDKs queue them).
// - Completion callbacks (start-up done, an interstitial or rewarded ad loaded or not, a reward
//   earned) reach the caller on the
//   main thread through MainThread's queue, so they run in a later frame, never inside the call that
//   asked: callers must not rely on being called back before they return.
// - `Engine::reset` puts the front back as it was at start-up: the logging stand-in, a default
//   request configuration, not initialised.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {

// The SDK's three-way tags (child-directed treatment, under the age of consent).
enum class AdTag : std::uint8_t { Unspecified, False, True };
const char* adTagName(AdTag tag);

// What every ad request of the app carries.
struct RequestConfiguration {
    std::string maxAdContentRating = "G";  // "G", "PG", "T" or "MA"
    AdTag tagForChildDirectedTreatment = AdTag::Unspecified;
    AdTag tagForUnderAgeOfConsent = AdTag::Unspecified;
    // Shared with whoever built the configuration, as the SDK keeps the caller's list.
    std::shared_ptr<std::vector<std::string>> testDeviceIds = std::make_shared<std::vector<std::string>>();
};

// One ad request; the keyword set is shared with whoever built it.
struct AdRequest {
    std::shared_ptr<std::set<std::string>> keywords = std::make_shared<std::set<std::string>>();
};

// The formats whose unit ids the app's settings give.
enum class AdFormat : std::uint8_t { Banner, Interstitial, Rewarded };

// The app's ad settings as the controllers read them when they start: the unit id of each format
// (empty when the settings give none) and the request every ad carries. The game provides them
// (from its settings asset) through `MobileAds::setSettingsSource`.
class AdSettings {
public:
    virtual ~AdSettings() = default;
    virtual std::string adUnitId(AdFormat format) const = 0;
    virtual AdRequest CreateAdRequest() const = 0;
};

enum class AdSize : std::uint8_t { Banner, LargeBanner, MediumRectangle, FullBanner, Leaderboard, SmartBanner };
enum class AdPosition : std::uint8_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adSizeName(AdSize size);
const char* adPositionName(AdPosition position);

// The platform's ads SDK.
class AdsPlatform {
public:
    virtual ~AdsPlatform() = default;
    virtual void initialize(std::function<void()> onComplete) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& config) = 0;
    // Shows the banner of `adUnitId` (loading it first); a second call replaces the first banner.
    virtual void showBanner(const std::string& adUnitId, AdSize size, AdPosition position, const AdRequest& request) = 0;
    virtual void hideBanner() = 0;
    virtual void destroyBanner() = 0;
    // Loads one interstitial; `onLoaded(true)` once it can be shown, `onLoaded(false)` when none came.
    virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  std::function<void(bool loaded)> onLoaded) = 0;
    // Shows the loaded interstitial of `adUnitId`; false when none is loaded. Each load shows once.
    virtual bool showInterstitial(const std::string& adUnitId) = 0;
    // Loads one rewarded ad; `onLoaded(true)` once it can be shown, `onLoaded(false)` when none came.
    virtual void loadRewarded(const std::string& adUnitId, const AdRequest& request,
                              std::function<void(bool loaded)> onLoaded) = 0;
    // Shows the loaded rewarded ad of `adUnitId`; false when none is loaded (and `onEarned` never
    // runs). Each load shows once. `onEarned` runs when the player has earned the reward.
    virtual bool showRewarded(const std::string& adUnitId, std::function<void()> onEarned) = 0;
};

// The desktop stand-in: logs each request ("Ads: <what> <detail>") and records it.
class LoggingAdsPlatform : public AdsPlatform {
public:
    struct Call {
        std::string what;    // "initialize", "setRequestConfiguration", "showBanner", "hideBanner",
                             // "destroyBanner", "loadInterstitial", "showInterstitial",
                             // "loadRewarded", "showRewarded"
        std::string detail;  // the arguments, as logged
    };

    // Whether interstitial loads succeed (an SDK may have no ad to give). True by default.
    bool fillInterstitials = true;
    // Whether rewarded loads succeed. False by default: the desktop has no videos to give, so the
    // game's "watch a video" offers stay not ready.
    bool fillRewarded = false;

    void initialize(std::function<void()> onComplete) override;
    void setRequestConfiguration(const RequestConfiguration& config) override;
    void showBanner(const std::string& adUnitId, AdSize size, AdPosition position, const AdRequest& request) override;
    void hideBanner() override;
    void destroyBanner() override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          std::function<void(bool loaded)> onLoaded) override;
    bool showInterstitial(const std::string& adUnitId) override;
    // A show "watches" the whole ad: the reward is earned on a later frame.
    void loadRewarded(const std::string& adUnitId, const AdRequest& request,
                      std::function<void(bool loaded)> onLoaded) override;
    bool showRewarded(const std::string& adUnitId, std::function<void()> onEarned) override;

    const std::vector<Call>& calls() const { return calls_; }
    std::size_t count(const std::string& what) const;
    void clearCalls() { calls_.clear(); }
    bool bannerVisible() const { return bannerVisible_; }
    int interstitialsShown() const { return interstitialsShown_; }
    int rewardedShown() const { return rewardedShown_; }

private:
    void record(std::string what, std::string detail);
    std::vector<Call> calls_;
    std::multiset<std::string> loaded_;          // unit ids with a loaded interstitial
    std::multiset<std::string> loadedRewarded_;  // unit ids with a loaded rewarded ad
    bool bannerVisible_ = false;
    int interstitialsShown_ = 0;
    int rewardedShown_ = 0;
};

class MobileAds {
public:
    // Starts the SDK; `onComplete` (optional) runs on the main thread once it is ready.
    static void initialize(std::function<void()> onComplete = {});
    static bool isInitialized();
    static void setRequestConfiguration(const RequestConfiguration& config);
    static const RequestConfiguration& requestConfiguration();

    // The banner of the app's settings: their banner unit id, and a request built from them once
    // (at the first banner after start-up or `reset`) and kept for every later banner. Without
    // settings: no unit id and an empty request.
    static void showBanner(AdSize size, AdPosition position);
    static void showBanner(AdSize size, AdPosition position, const std::string& adUnitId, const AdRequest& request);
    static void hideBanner();
    static void destroyBanner();

    // Where the app's ad settings come from: asked each time a controller starts (a null answer:
    // no settings). Installed once by the game; `reset` keeps it.
    static void setSettingsSource(std::function<std::shared_ptr<const AdSettings>()> source);
    static std::shared_ptr<const AdSettings> settings();

    static AdsPlatform& platform();
    // Puts a platform behind the front; null puts a fresh logging stand-in back.
    static void setPlatform(std::unique_ptr<AdsPlatform> platform);
    // The stand-in when it is the platform in use, else null.
    static LoggingAdsPlatform* logging();
    // Back to the start-up state (Engine::reset does this).
    static void reset();
};

}  // namespace eng
