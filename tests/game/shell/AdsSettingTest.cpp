// The ads settings record "AdmobSetting": ratings, the lists it shares with what it builds, and the
// ads start-up and controllers reading the real asset file.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/SettingsAsset.h"
#include "engine/platform/Ads.h"
#include "engine/platform/InterstitialAdController.h"
#include "engine/platform/RewardedAdController.h"
#include "game/battle/AdsLoadInit.h"
#include "game/shell/AdsSettingObjectScript.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

using Rating = AdsSettingObjectScript::_MaxAdContentRating;

// Records that load() returns are cached and shared, and the tests insert keywords through edit().
// Clearing before and after each test keeps such an edit, for example "arrows", out of the exact
// keyword lists the next test compares.
class AdsSettingTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        eng::settings_assets::clearCache();  // tests edit the shared record
    }
    // The cache is emptied after the test body has ended, so a record read from a temporary assets
    // root is not handed to a later test.
    void TearDown() override {
        eng::settings_assets::clearCache();
        ShellTest::TearDown();
    }
};

TEST_F(AdsSettingTest, RatingsMapToTheSdkNamesAndAnythingElseIsGeneral) {
    // The last two rows cast numbers that no enumerator in this table has, 4 just past the end and
    // -1 before the start; both must fall back to "G" rather than index out of range.
    const struct {
        Rating rating;
        const char* sdk;
    } rows[] = {{Rating::Chung, "G"},
                {Rating::Gia_Dinh, "PG"},
                {Rating::Thieu_Nien, "T"},
                {Rating::Truong_Thanh, "MA"},
                {static_cast<Rating>(4), "G"},
                {static_cast<Rating>(-1), "G"}};
    for (const auto& row : rows) {
        // Checks the static mapping first and then the same rating through a record's
        // requestConfiguration(), so both routes must agree on each row.
        EXPECT_EQ(AdsSettingObjectScript::maxAdContentRating(row.rating), row.sdk) << static_cast<int>(row.rating);
        AdsSettingObjectScript s;
        s._maxAdContentRating = row.rating;
        EXPECT_EQ(s.requestConfiguration().maxAdContentRating, row.sdk);
    }
}

TEST_F(AdsSettingTest, ConfigurationsAndRequestsShareTheRecordsLists) {
    AdsSettingObjectScript s;
    // This configuration is taken before any edit below. Its list pointer is what later shows
    // sharing: one device now, two after the push_back on the record.
    eng::RequestConfiguration config = s.requestConfiguration();
    EXPECT_EQ(*config.testDeviceIds, std::vector<std::string>{"SIMULATOR"}) << "a new record's one test device";
    EXPECT_EQ(config.maxAdContentRating, "G");
    EXPECT_EQ(config.tagForChildDirectedTreatment, eng::AdTag::Unspecified);

    s.ForChildDirected = eng::AdTag::True;
    s.tagForUnderAgeOfConsent = eng::AdTag::False;
    // The configuration is asked for again, because the tags are plain values: a new one must
    // carry the record's current fields, while the lists are followed through pointers.
    EXPECT_EQ(s.requestConfiguration().tagForChildDirectedTreatment, eng::AdTag::True);
    EXPECT_EQ(s.requestConfiguration().tagForUnderAgeOfConsent, eng::AdTag::False);

    // The request and the SDK's configuration are both set up before "castle" and "phone-7" are
    // added. If either took its own copy of the list, the checks after the edits would still see
    // the old contents.
    eng::AdRequest request = s.CreateAdRequest();
    eng::MobileAds::setRequestConfiguration(config);
    s.Keywords->insert("castle");
    s.deviceIds->push_back("phone-7");
    EXPECT_EQ(*request.keywords, std::set<std::string>{"castle"}) << "a keyword added after the request was built";
    EXPECT_EQ(config.testDeviceIds->size(), 2u);
    EXPECT_EQ(eng::MobileAds::requestConfiguration().testDeviceIds->back(), "phone-7") << "the SDK keeps the list";

    // A request built later, and a copy of the record, share the same set.
    AdsSettingObjectScript copy = s;
    // Copying the record copies its pointers, not the sets behind them, so an insert through the
    // copy must turn up in the request built from the original.
    copy.Keywords->insert("siege");
    // Compares addresses, since two separate sets with equal keywords would pass a comparison by
    // value.
    EXPECT_EQ(s.CreateAdRequest().keywords.get(), request.keywords.get());
    EXPECT_EQ(request.keywords->count("siege"), 1u);
}

TEST_F(AdsSettingTest, StartUpAndControllersReadTheAssetFile) {
    auto asset = AdsSettingObjectScript::load();
    // Stops the test here when the asset can't be read, because the following lines dereference
    // it.
    ASSERT_TRUE(asset) << "assets/settings/AdmobSetting.json";
    EXPECT_EQ(asset->_maxAdContentRating, Rating::Gia_Dinh);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the one-element lists do without them.
    EXPECT_EQ(*asset->Keywords, (std::set<std::string>{"game", "tower defense"}));
    EXPECT_EQ(*asset->deviceIds, std::vector<std::string>{"SIMULATOR"});
    EXPECT_EQ(asset->Android_Interstitial_id, "basekeep-interstitial");
    EXPECT_EQ(asset->IOS_banner_id, "basekeep-ios-banner");

    eng::GameObject& ads = eng::GameObject::create("ads");
    // No frame runs between adding the components and reading calls(), so the configuration and
    // the initialization must both happen while the components are being added.
    ads.addComponent<AdsLoadInit>();
    auto* interstitial = ads.addComponent<eng::InterstitialAdController>();
    eng::LoggingAdsPlatform* sdk = eng::MobileAds::logging();
    ASSERT_NE(sdk, nullptr);
    // Guards the two indexed reads below; further calls after the first two are allowed.
    ASSERT_GE(sdk->calls().size(), 2u);
    EXPECT_EQ(sdk->calls()[0].what, "setRequestConfiguration") << "configured before the SDK starts";
    EXPECT_EQ(sdk->calls()[0].detail, "rating=PG childDirected=unspecified underAge=unspecified testDevices=[SIMULATOR]");
    EXPECT_EQ(sdk->calls()[1].what, "initialize");
    // Same pointer, not just equal contents: a device added to the asset later also reaches the
    // SDK.
    EXPECT_EQ(eng::MobileAds::requestConfiguration().testDeviceIds.get(), asset->deviceIds.get());

    frames(2);
    EXPECT_TRUE(eng::Log::contains("Ads: loadInterstitial unit=basekeep-interstitial keywords=[game,tower defense]"));
    EXPECT_TRUE(interstitial->isLoaded());
    // The call passes only a size and a position, so the unit and the keywords in the log line
    // have to come from the settings.
    eng::MobileAds::showBanner(eng::AdSize::Banner, eng::AdPosition::Bottom);
    EXPECT_TRUE(eng::Log::contains(
        "Ads: showBanner unit=basekeep-banner size=Banner position=Bottom keywords=[game,tower defense]"));

    // Every holder of the asset shares one record: a keyword added through it reaches the requests
    // the controllers built when they started.
    AdsSettingObjectScript::load().edit()->Keywords->insert("arrows");
    interstitial->ShowAd();  // shows, then loads the next one with its request
    // The set is sorted, so "arrows" is expected first although it was inserted last.
    EXPECT_TRUE(eng::Log::contains("Ads: loadInterstitial unit=basekeep-interstitial keywords=[arrows,game,tower defense]"));
    eng::MobileAds::showBanner(eng::AdSize::Banner, eng::AdPosition::Bottom);
    EXPECT_TRUE(eng::Log::containsPart("unit=basekeep-banner size=Banner position=Bottom keywords=[arrows,"));
}

TEST_F(AdsSettingTest, RewardedControllerReadsTheAssetFileAndBuildsItsRequestOnce) {
    auto asset = AdsSettingObjectScript::load();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->adUnitId(eng::AdFormat::Rewarded), "basekeep-rewarded");
    EXPECT_EQ(asset->adUnitId(eng::AdFormat::Rewarded), asset->Android_rewarded_id);

    // Set before either controller exists, so it already holds for the loads made in the two
    // frames below.
    eng::MobileAds::logging()->fillRewarded = true;
    auto* rewarded = eng::GameObject::create("ads").addComponent<eng::RewardedAdController>();
    auto* given = eng::GameObject::create("given").addComponent<eng::RewardedAdController>();
    // The id is assigned after addComponent but before a frame runs, so a controller that settled
    // its unit while being added would miss it.
    given->adUnitId = "shop-rewarded";
    frames(2);
    EXPECT_TRUE(eng::Log::contains("Ads: loadRewarded unit=basekeep-rewarded keywords=[game,tower defense]"));
    EXPECT_TRUE(eng::Log::contains("Ads: loadRewarded unit=shop-rewarded keywords=[game,tower defense]"))
        << "a unit id given in data wins over the asset's";
    ASSERT_TRUE(rewarded->isLoaded());

    // The request was built once at start and shares the asset's keyword set.
    AdsSettingObjectScript::load().edit()->Keywords->insert("arrows");
    EXPECT_EQ(rewarded->request.keywords->count("arrows"), 1u);
    int earned = 0;
    // The callback captures a local by reference, so it has to run before the test ends; the count
    // is read one frame later and must be exactly one.
    EXPECT_TRUE(rewarded->show([&] { ++earned; }));
    EXPECT_TRUE(eng::Log::contains("Ads: showRewarded unit=basekeep-rewarded"));
    // Checked before another frame runs, so show() itself must start the next load, reusing the
    // request that now sees "arrows".
    EXPECT_TRUE(eng::Log::contains("Ads: loadRewarded unit=basekeep-rewarded keywords=[arrows,game,tower defense]"));
    frames(1);
    EXPECT_EQ(earned, 1);
}

TEST_F(AdsSettingTest, AUnitIdGivenInDataWinsAndMissingSettingsLeaveTheDefaults) {
    auto* given = eng::GameObject::create("given").addComponent<eng::InterstitialAdController>();
    given->adUnitId = "level-interstitial";
    frames(2);
    EXPECT_TRUE(eng::Log::contains("Ads: loadInterstitial unit=level-interstitial keywords=[game,tower defense]"));

    // Without the file: the SDK's default configuration, the controllers' own ids, empty requests,
    // and one error naming the asset.
    std::filesystem::path root = basekeep_test::makeTempDir("ads_no_settings");
    // The folder exists but holds no settings file, which makes the asset missing rather than the
    // root. It is also needed for the writes further down, as ofstream creates no directories.
    std::filesystem::create_directories(root / "settings");
    basekeep_test::ScopedAssetsRoot scoped(root);
    // The first half has already loaded the real record; without this the cached one would be
    // served in spite of the new root. The log is cleared as well, so the matches below come from
    // this half.
    eng::settings_assets::clearCache();
    eng::Engine::reset();
    eng::Log::clear();
    eng::GameObject& ads = eng::GameObject::create("ads");
    ads.addComponent<AdsLoadInit>();
    ads.addComponent<eng::InterstitialAdController>()->adUnitId = "own";
    frames(2);
    eng::MobileAds::showBanner(eng::AdSize::Banner, eng::AdPosition::Bottom);
    // A missing record skips the configuration step only; the SDK is still initialized, as the
    // next check shows.
    EXPECT_EQ(eng::MobileAds::logging()->count("setRequestConfiguration"), 0u);
    EXPECT_TRUE(eng::MobileAds::isInitialized());
    EXPECT_TRUE(eng::Log::contains("Ads: loadInterstitial unit=own keywords=[]"));
    // The banner has no component to carry an id of its own, so its unit stays empty, while the
    // interstitial above keeps "own".
    EXPECT_TRUE(eng::Log::contains("Ads: showBanner unit= size=Banner position=Bottom keywords=[]"));
    EXPECT_TRUE(eng::Log::containsPart("AdmobSetting"));

    // A rating outside the table is refused with the file and the key named; a number of the table reads.
    std::ofstream(root / "settings" / "AdmobSetting.json") << R"({"_maxAdContentRating": "Adult"})";
    eng::settings_assets::clearCache();
    eng::Log::clear();
    // One bad value rejects the whole record: load() comes back empty instead of giving a record
    // with a default rating.
    EXPECT_FALSE(AdsSettingObjectScript::load());
    EXPECT_TRUE(eng::Log::containsPart("_maxAdContentRating"));
    // Opening the stream truncates the earlier text, and the temporary closes at the end of the
    // statement, so the file is complete before load() reads it. The number 2 is Thieu_Nien and
    // must give "T"; the tag is given by name.
    std::ofstream(root / "settings" / "AdmobSetting.json") << R"({"_maxAdContentRating": 2, "ForChildDirected": "True"})";
    eng::settings_assets::clearCache();
    auto numbered = AdsSettingObjectScript::load();
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->requestConfiguration().maxAdContentRating, "T");
    EXPECT_EQ(numbered->requestConfiguration().tagForChildDirectedTreatment, eng::AdTag::True);
    EXPECT_EQ(*numbered->deviceIds, std::vector<std::string>{"SIMULATOR"}) << "a list the file leaves out keeps its default";
}

}  // namespace
