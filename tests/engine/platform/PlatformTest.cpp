// The ads SDK and platform leaderboard fronts with their desktop stand-ins: what is logged and
// recorded, callbacks on a later frame, the interstitial controller, and reset.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/platform/Ads.h"
#include "engine/platform/InterstitialAdController.h"
#include "engine/platform/Leaderboard.h"

using namespace eng;

namespace {

// Each test starts with a fresh engine and an empty log. The log matters because tests search it
// for lines, and one left by an earlier test could satisfy a check wrongly.
class PlatformTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Log::clear();
    }
    void TearDown() override { Engine::reset(); }
};

}  // namespace

TEST_F(PlatformTest, AdsRequestsAreLoggedAndRecorded) {
    LoggingAdsPlatform* ads = MobileAds::logging();
    ASSERT_NE(ads, nullptr);
    int ready = 0;
    // The callback holds a reference to a local counter, so it has to run or be dropped before the
    // test returns.
    MobileAds::initialize([&] { ++ready; });
    EXPECT_TRUE(MobileAds::isInitialized());
    EXPECT_EQ(ready, 0) << "called back on a later frame";
    Engine::runFrames(1);
    EXPECT_EQ(ready, 1);

    RequestConfiguration config;
    config.maxAdContentRating = "PG";
    config.tagForChildDirectedTreatment = AdTag::True;
    config.testDeviceIds->push_back("SIMULATOR");
    MobileAds::setRequestConfiguration(config);
    config.testDeviceIds->push_back("PHONE");
    EXPECT_EQ(MobileAds::requestConfiguration().testDeviceIds->size(), 2u) << "the device list is shared";
    // The line was written when the configuration was set, so it lists one device although the
    // shared list has since grown to two.
    EXPECT_TRUE(Log::contains("Ads: setRequestConfiguration rating=PG childDirected=true underAge=unspecified testDevices=[SIMULATOR]"));

    AdRequest request;
    request.keywords->insert("game");
    MobileAds::showBanner(AdSize::Banner, AdPosition::Bottom, "banner-1", request);
    EXPECT_TRUE(ads->bannerVisible());
    EXPECT_TRUE(Log::contains("Ads: showBanner unit=banner-1 size=Banner position=Bottom keywords=[game]"));
    MobileAds::hideBanner();
    EXPECT_FALSE(ads->bannerVisible());
    MobileAds::destroyBanner();
    // One call each for initialize, setRequestConfiguration, showBanner, hideBanner and
    // destroyBanner.
    EXPECT_EQ(ads->calls().size(), 5u);
    EXPECT_EQ(ads->count("showBanner"), 1u);

    // Reset: a fresh stand-in, nothing initialised; a callback queued before it is dropped.
    MobileAds::initialize([&] { ++ready; });
    Engine::reset();
    Engine::runFrames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(MobileAds::isInitialized());
    EXPECT_TRUE(MobileAds::logging()->calls().empty());
    // The rating set to "PG" above has gone back to the default.
    EXPECT_EQ(MobileAds::requestConfiguration().maxAdContentRating, "G");
}

TEST_F(PlatformTest, InterstitialControllerShowsOnlyLoadedAds) {
    auto* c = GameObject::create("ads").addComponent<InterstitialAdController>();
    // The unit id is set before the first frame, because the controller asks for its ad when it
    // starts.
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
    Log::clear();
    c->ShowAd();
    EXPECT_EQ(c->shownCount(), 1);
    EXPECT_TRUE(Log::contains("Interstitial ad is not ready yet."));

    // No fill: a warning, and still nothing to show.
    Engine::runFrames(1);
    // The order matters. The frame above delivers the ad already being loaded, so ShowAd can still
    // show that one. Only the request it then makes for the next ad meets the switched-off fill,
    // and the following frame brings the failure.
    MobileAds::logging()->fillInterstitials = false;
    c->ShowAd();
    Engine::runFrames(1);
    EXPECT_FALSE(c->isLoaded());
    EXPECT_FALSE(c->isLoading());
    EXPECT_TRUE(Log::containsPart("Interstitial ad failed to load: inter-1"));

    // An answer for a destroyed controller is dropped.
    c->LoadAd();
    // The request is still waiting for its answer when its controller goes away. There is no check
    // after the frame: the test passes if the late answer does not touch the destroyed component.
    destroyImmediate(c->gameObject());
    Engine::runFrames(1);
}

TEST_F(PlatformTest, LeaderboardSignsInReportsAndShowsScreens) {
    LocalLeaderboard* board = PlatformLeaderboard::local();
    ASSERT_NE(board, nullptr);
    std::vector<bool> answers;
    // While signed out, a report still gets its answer, false, on the next frame, but nothing is
    // recorded.
    PlatformLeaderboard::reportScore(10, "board", [&](bool ok) { answers.push_back(ok); });
    PlatformLeaderboard::showLeaderboardUI();
    Engine::runFrames(1);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "signed out: dropped";
    EXPECT_TRUE(board->reports().empty());
    EXPECT_EQ(board->leaderboardShown(), 0);

    // The outcome is fixed when authenticate is called, not when it answers. The flag is true
    // again before the frame runs, yet the first call still reports false.
    board->signInSucceeds = false;
    PlatformLeaderboard::authenticate([&](bool ok) { answers.push_back(ok); });
    board->signInSucceeds = true;
    PlatformLeaderboard::authenticate([&](bool ok) { answers.push_back(ok); });
    // Only the earlier score answer is there so far; both sign-in answers wait for the frame and
    // then arrive in the order of the calls.
    EXPECT_EQ(answers.size(), 1u);
    Engine::runFrames(1);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(PlatformLeaderboard::isAuthenticated());

    PlatformLeaderboard::reportScore(30, "board");
    PlatformLeaderboard::reportScore(20, "board");
    PlatformLeaderboard::reportScore(5, "other");
    EXPECT_EQ(board->reports().size(), 3u);
    // The best score is kept for each board and does not drop when 20 follows 30, while the list
    // of reports keeps all three entries.
    EXPECT_EQ(*board->best("board"), 30);
    EXPECT_EQ(*board->best("other"), 5);
    // A board without a score gives a null pointer, so callers must check before reading through
    // it.
    EXPECT_EQ(board->best("none"), nullptr);
    EXPECT_TRUE(Log::contains("Leaderboard: reported 30 to board"));
    PlatformLeaderboard::showLeaderboardUI();
    PlatformLeaderboard::showAchievementsUI();
    EXPECT_EQ(board->leaderboardShown(), 1);
    EXPECT_EQ(board->achievementsShown(), 1);

    Engine::reset();
    // The reset signs the player out as well as emptying the records.
    EXPECT_FALSE(PlatformLeaderboard::isAuthenticated());
    EXPECT_TRUE(PlatformLeaderboard::local()->reports().empty());
}
