// The ads SDK and platform leaderboard fronts with their desktop stand-ins: what is logged and
// recorded, callbacks on a later frame, the interstitial and rewarded controllers, and reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/platform/Ads.h"
#include "engine/platform/InterstitialAdController.h"
#include "engine/platform/Leaderboard.h"
#include "engine/platform/RewardedAdController.h"

using namespace eng;

namespace {

// Drives the ad and leaderboard fronts against desktop versions that log and record each request
// instead of calling a service. Answers are queued and delivered on a later frame, so the tests
// act, check that nothing has happened yet, run frames and check again. The ad controllers ask for
// an ad when they start, use it up in a show and then ask for the next. Engine reset puts the
// platforms back to their initial state, and the fixture does this before and after each test
// because that state is global.
class PlatformTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Log::clear();
    }
    void TearDown() override { Engine::reset(); }
};

}  // namespace

// Follows one session from initialise to reset, checking both the log text and the list of
// recorded calls.
TEST_F(PlatformTest, AdsRequestsAreLoggedAndRecorded) {
    LoggingAdsPlatform* ads = MobileAds::logging();
    ASSERT_NE(ads, nullptr);
    int ready = 0;
    MobileAds::initialize([&] { ++ready; });
    EXPECT_TRUE(MobileAds::isInitialized());
    EXPECT_EQ(ready, 0) << "called back on a later frame";
    Engine::runFrames(1);
    EXPECT_EQ(ready, 1);

    RequestConfiguration config;
    config.maxAdContentRating = "PG";
    config.tagForChildDirectedTreatment = AdTag::True;
    // The device list is held through a pointer that copies of the configuration share. "PHONE",
    // added after the call, is therefore seen in the stored configuration, while the log line,
    // written during the call, names only "SIMULATOR".
    config.testDeviceIds->push_back("SIMULATOR");
    MobileAds::setRequestConfiguration(config);
    config.testDeviceIds->push_back("PHONE");
    EXPECT_EQ(MobileAds::requestConfiguration().testDeviceIds->size(), 2u) << "the device list is shared";
    EXPECT_TRUE(Log::contains("Ads: setRequestConfiguration rating=PG childDirected=true underAge=unspecified testDevices=[SIMULATOR]"));

    AdRequest request;
    request.keywords->insert("game");
    MobileAds::showBanner(AdSize::Banner, AdPosition::Bottom, "banner-1", request);
    EXPECT_TRUE(ads->bannerVisible());
    EXPECT_TRUE(Log::contains("Ads: showBanner unit=banner-1 size=Banner position=Bottom keywords=[game]"));
    MobileAds::hideBanner();
    EXPECT_FALSE(ads->bannerVisible());
    MobileAds::destroyBanner();
    // The five are initialise, set configuration, and show, hide and destroy banner.
    EXPECT_EQ(ads->calls().size(), 5u);
    EXPECT_EQ(ads->count("showBanner"), 1u);

    // Reset: a fresh stand-in, nothing initialised; a callback queued before it is dropped.
    MobileAds::initialize([&] { ++ready; });
    Engine::reset();
    Engine::runFrames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(MobileAds::isInitialized());
    // Fetched again instead of through ads, which points to the platform from before the reset.
    EXPECT_TRUE(MobileAds::logging()->calls().empty());
    EXPECT_EQ(MobileAds::requestConfiguration().maxAdContentRating, "G");
}

// Loading takes two frames: the first starts the controller and sends the request, the second
// brings the answer. Each show uses up the loaded ad.
TEST_F(PlatformTest, InterstitialControllerShowsOnlyLoadedAds) {
    auto* c = GameObject::create("ads").addComponent<InterstitialAdController>();
    c->adUnitId = "inter-1";
    c->ShowAd();  // before start: nothing loaded
    EXPECT_TRUE(Log::contains("Interstitial ad is not ready yet."));
    Engine::runFrames(1);  // starts and asks for an ad
    EXPECT_TRUE(c->isLoading());
    Engine::runFrames(1);  // the answer arrives
    EXPECT_TRUE(c->isLoaded());

    c->ShowAd();
    EXPECT_EQ(c->shownCount(), 1);
    EXPECT_EQ(MobileAds::logging()->interstitialsShown(), 1);
    EXPECT_TRUE(c->isLoading()) << "the next one loads at once";
    // The same message was already logged by the call before start, so the log is emptied to prove
    // that this refusal writes it too.
    Log::clear();
    c->ShowAd();
    EXPECT_EQ(c->shownCount(), 1);
    EXPECT_TRUE(Log::contains("Interstitial ad is not ready yet."));

    // No fill: a warning, and still nothing to show.
    Engine::runFrames(1);
    MobileAds::logging()->fillInterstitials = false;
    // This show still succeeds with the ad loaded before filling was turned off. It is the
    // follow-up request that gets no fill and leaves the controller neither loaded nor loading.
    c->ShowAd();
    Engine::runFrames(1);
    EXPECT_FALSE(c->isLoaded());
    EXPECT_FALSE(c->isLoading());
    EXPECT_TRUE(Log::containsPart("Interstitial ad failed to load: inter-1"));

    // An answer for a destroyed controller is dropped.
    c->LoadAd();
    // Destroyed while the answer is still queued; the next frame must deliver it without touching
    // the dead controller.
    destroyImmediate(c->gameObject());
    Engine::runFrames(1);
}

// The same counter is passed to the refused shows too, so its final value also proves that a
// refused callback is not kept and run later.
TEST_F(PlatformTest, RewardedControllerPaysOnlyForLoadedAdsEachOnce) {
    LoggingAdsPlatform* sdk = MobileAds::logging();
    ASSERT_FALSE(sdk->fillRewarded) << "the desktop has no videos unless a test asks for them";
    // Set before the controller starts, so that its first request is already filled.
    sdk->fillRewarded = true;
    auto* c = GameObject::create("ads").addComponent<RewardedAdController>();
    c->adUnitId = "reward-1";
    int earned = 0;
    EXPECT_FALSE(c->show([&] { ++earned; })) << "before start: nothing loaded";
    EXPECT_TRUE(Log::contains("Rewarded ad is not ready yet."));
    Engine::runFrames(2);  // starts and asks; the answer arrives
    ASSERT_TRUE(c->isLoaded());
    EXPECT_TRUE(Log::contains("Ads: loadRewarded unit=reward-1 keywords=[]"));

    EXPECT_TRUE(c->show([&] { ++earned; }));
    EXPECT_EQ(earned, 0) << "the reward comes on a later frame, not inside show";
    EXPECT_TRUE(c->isLoading()) << "the next one loads at once";
    EXPECT_FALSE(c->show([&] { ++earned; })) << "one load, one show";
    // One frame delivers both the reward and the answer to the follow-up request, so the
    // controller is loaded again afterwards.
    Engine::runFrames(1);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(c->shownCount(), 1);
    EXPECT_EQ(sdk->rewardedShown(), 1);
    EXPECT_TRUE(c->isLoaded());
    // One request from the start and one from the show.
    EXPECT_EQ(sdk->count("loadRewarded"), 2u);
    EXPECT_EQ(sdk->count("loadInterstitial"), 0u) << "rewarded ads are apart from interstitials";

    // The platform itself: one show per load, whatever the caller's bookkeeping.
    EXPECT_TRUE(sdk->showRewarded("reward-1", [&] { ++earned; }));
    // The call above used up the ad that the controller had loaded, so this one is refused and its
    // callback dropped: earned goes from 1 to 2, not 3.
    EXPECT_FALSE(sdk->showRewarded("reward-1", [&] { ++earned; }));
    EXPECT_TRUE(Log::contains("Ads: showRewarded unit=reward-1 not loaded"));
    Engine::runFrames(1);
    EXPECT_EQ(earned, 2);
}

TEST_F(PlatformTest, RewardedControllerTakesItsSettingsOnceAtStart) {
    // Settings whose every request is a new one, so a request built again would show.
    struct CountingSettings : AdSettings {
        // Mutable because CreateAdRequest is const but has to count its calls.
        mutable int requests = 0;
        std::string adUnitId(AdFormat format) const override {
            return format == AdFormat::Rewarded ? "settings-rewarded" : "other";
        }
        AdRequest CreateAdRequest() const override {
            AdRequest r;
            r.keywords->insert("request-" + std::to_string(++requests));
            return r;
        }
    };
    auto settings = std::make_shared<CountingSettings>();
    // The source keeps its own shared pointer, so the settings live as long as it is installed,
    // while the test reads the counter through its copy.
    MobileAds::setSettingsSource([settings] { return settings; });
    // Removes the source in a destructor because a failed ASSERT returns from the test early. Left
    // in place, it would give its settings to later tests, one of which expects none.
    struct Restore {
        ~Restore() { MobileAds::setSettingsSource({}); }
    } restore;

    MobileAds::logging()->fillRewarded = true;
    auto* c = GameObject::create("ads").addComponent<RewardedAdController>();
    Engine::runFrames(2);
    // An empty callback is allowed: the ad is shown and nobody is told of the reward.
    ASSERT_TRUE(c->show({}));
    Engine::runFrames(1);
    // Two loads but one built request: the follow-up load uses the unit id and request taken at
    // start.
    EXPECT_EQ(settings->requests, 1);
    EXPECT_EQ(MobileAds::logging()->count("loadRewarded"), 2u);
    EXPECT_FALSE(Log::containsPart("request-2"));
    EXPECT_TRUE(Log::contains("Ads: loadRewarded unit=settings-rewarded keywords=[request-1]"));
}

// Filling is off by default here, so the request fails and both the controller and the platform
// must refuse to show.
TEST_F(PlatformTest, RewardedControllerWithoutFillNeverPays) {
    auto* c = GameObject::create("ads").addComponent<RewardedAdController>();
    c->adUnitId = "reward-1";
    Engine::runFrames(2);
    EXPECT_FALSE(c->isLoaded());
    EXPECT_FALSE(c->isLoading());
    EXPECT_TRUE(Log::containsPart("Rewarded ad failed to load: reward-1"));
    int earned = 0;
    EXPECT_FALSE(c->show([&] { ++earned; }));
    EXPECT_FALSE(MobileAds::logging()->showRewarded("reward-1", [&] { ++earned; }));
    Engine::runFrames(2);
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(c->shownCount(), 0);
    EXPECT_EQ(MobileAds::logging()->rewardedShown(), 0);

    // An answer for a destroyed controller is dropped; settings absent: empty id and request.
    EXPECT_EQ(MobileAds::settings(), nullptr);
    auto* bare = GameObject::create("bare").addComponent<RewardedAdController>();
    Engine::runFrames(1);
    EXPECT_TRUE(Log::contains("Ads: loadRewarded unit= keywords=[]"));
    // The request was sent in the frame above and its answer is still due, so the controller is
    // gone when it arrives.
    destroyImmediate(bare->gameObject());
    Engine::runFrames(1);
}

// All answers go into one list, so their order is checked along with their values.
TEST_F(PlatformTest, LeaderboardSignsInReportsAndShowsScreens) {
    LocalLeaderboard* board = PlatformLeaderboard::local();
    ASSERT_NE(board, nullptr);
    std::vector<bool> answers;
    PlatformLeaderboard::reportScore(10, "board", [&](bool ok) { answers.push_back(ok); });
    PlatformLeaderboard::showLeaderboardUI();
    Engine::runFrames(1);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "signed out: dropped";
    EXPECT_TRUE(board->reports().empty());
    EXPECT_EQ(board->leaderboardShown(), 0);

    // Success is settled when sign-in is asked for and not when the answer arrives: the flag is
    // changed between the two calls, and both answers come in the same later frame as false and
    // then true.
    board->signInSucceeds = false;
    PlatformLeaderboard::authenticate([&](bool ok) { answers.push_back(ok); });
    board->signInSucceeds = true;
    PlatformLeaderboard::authenticate([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers.size(), 1u);
    Engine::runFrames(1);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(PlatformLeaderboard::isAuthenticated());

    PlatformLeaderboard::reportScore(30, "board");
    // A lower score after a higher one: it is still recorded as a report, but the best stays at
    // 30.
    PlatformLeaderboard::reportScore(20, "board");
    PlatformLeaderboard::reportScore(5, "other");
    EXPECT_EQ(board->reports().size(), 3u);
    EXPECT_EQ(*board->best("board"), 30);
    EXPECT_EQ(*board->best("other"), 5);
    // best returns a pointer, null for a board without reports, so callers must check it before
    // reading the score.
    EXPECT_EQ(board->best("none"), nullptr);
    EXPECT_TRUE(Log::contains("Leaderboard: reported 30 to board"));
    PlatformLeaderboard::showLeaderboardUI();
    PlatformLeaderboard::showAchievementsUI();
    EXPECT_EQ(board->leaderboardShown(), 1);
    EXPECT_EQ(board->achievementsShown(), 1);

    // Reset signs the player out and drops the reports, so the board is fetched again instead of
    // through the old pointer.
    Engine::reset();
    EXPECT_FALSE(PlatformLeaderboard::isAuthenticated());
    EXPECT_TRUE(PlatformLeaderboard::local()->reports().empty());
}
