// Effect anchors, the background picker, the debug hooks, the test beam, the ads start-up, and the
// leaderboard and ad hooks of GameManager.
#include "BattleTestSupport.h"
#include "engine/fx/LineRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/AdsLoadInit.h"
#include "game/battle/ApiTest.h"
#include "game/battle/ChangeBackground.h"
#include "game/battle/Const.h"
#include "game/battle/ObjectManager.h"
#include "game/battle/TestLaser.h"

using namespace battletest;

namespace {

class SceneUtilsTest : public BattleTest {
protected:
    // The static instance outlives a test, so it is cleared here before the base class tears down;
    // otherwise the next test could start with the previous manager.
    void TearDown() override {
        ObjectManager::instance = nullptr;
        BattleTest::TearDown();
    }
};

// Both managers sit on one object, which makes them compete for the single instance. The %s stands
// for the first one's _DontDestroyOnLoad value and is filled in by anchors(); the second has no
// such entry.
const char* kAnchors = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "EffectParent", "components": [{"type": "RectTransform"}]},
    {"name": "househp", "components": [{"type": "RectTransform"}]},
    {"name": "TextCoin", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
  {"name": "managers", "components": [{"type": "ObjectManager", "_DontDestroyOnLoad": %s}, {"type": "ObjectManager"}]}
]})";

std::string anchors(bool persistent) {
    std::string s = kAnchors;
    // The text must contain %s: without it find() returns npos and replace() throws. The 2 is the
    // length of the marker.
    s.replace(s.find("%s"), 2, persistent ? "true" : "false");
    return s;
}

}  // namespace

TEST_F(SceneUtilsTest, TheFirstManagerToStartGathersTheAnchors) {
    ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(anchors(false), "One"));
    frames(1);
    auto managers = eng::findObjectsOfType<ObjectManager>();
    ASSERT_EQ(managers.size(), 2u);
    ObjectManager* m = ObjectManager::instance.get();
    ASSERT_EQ(m, managers[0]);
    EXPECT_EQ(m->coinsUI.get(), &eng::GameObject::find("TextCoin")->transform());
    EXPECT_EQ(m->parentEffect.get(), &eng::GameObject::find("EffectParent")->transform());
    EXPECT_EQ(m->heathUI.get(), &eng::GameObject::find("househp")->transform());
    EXPECT_EQ(m->cameraEffect.get(), eng::GameObject::find("Main Camera")->getComponent<eng::Camera>());
    // Losing the contest leaves the second manager without anchors, but the object has to stay,
    // since the winning manager is on it too.
    EXPECT_FALSE(managers[1]->coinsUI) << "the second stays inert";
    EXPECT_TRUE(managers[1]->gameObject().alive());

    // Without the flag the next scene's manager takes over with that scene's anchors.
    ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(anchors(false), "Two"));
    frames(1);
    ASSERT_TRUE(ObjectManager::instance);
    EXPECT_EQ(ObjectManager::instance->coinsUI.get(), &eng::GameObject::find("TextCoin")->transform());
}

TEST_F(SceneUtilsTest, APersistentManagerKeepsItsFirstSceneAnchors) {
    ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(anchors(true), "One"));
    frames(1);
    ObjectManager* first = ObjectManager::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().isPersistent());
    ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(anchors(false), "Two"));
    frames(1);
    EXPECT_EQ(ObjectManager::instance.get(), first);
    // The object survives the load, yet the coin text it pointed to belonged to scene One and was
    // destroyed with it. The manager does not gather again, so the reference is empty although
    // scene Two has a TextCoin too.
    EXPECT_FALSE(first->coinsUI) << "its anchors went with the first scene";
}

TEST_F(SceneUtilsTest, BackgroundFollowsTheUnlockedLevel) {
    struct Case {
        std::int32_t passed;
        const char* sprite;
    };
    // The level wraps around the three sprites: 7 % 3 is 1, so bg1. For -4 the C++ remainder is
    // -1, which is no index; the expected bg2 is that remainder plus 3.
    for (const Case& c : {Case{7, "bg1"}, Case{0, "bg0"}, Case{2, "bg2"}, Case{-4, "bg2"}}) {
        SCOPED_TRACE(c.passed);
        GameData::getInstance().levelPassed = c.passed;
        // Held at 0 throughout, so the differing sprites can only come from levelPassed.
        GameData::getInstance().cLevel = 0;
        auto* renderer = eng::GameObject::create("background").addComponent<eng::SpriteRenderer>();
        auto* pick = eng::GameObject::create("picker").addComponent<ChangeBackground>();
        pick->danhSachWave = {"bg0", "bg1", "bg2"};
        pick->background = renderer;
        frames(1);
        EXPECT_EQ(renderer->sprite, c.sprite);
    }
    // This picker gets no sprite list, so there is nothing to wrap around; it logs that and leaves
    // the renderer's sprite alone.
    auto* renderer = eng::GameObject::create("background").addComponent<eng::SpriteRenderer>();
    renderer->sprite = "kept";
    auto* pick = eng::GameObject::create("picker").addComponent<ChangeBackground>();
    pick->background = renderer;
    frames(1);
    EXPECT_EQ(renderer->sprite, "kept");
    EXPECT_TRUE(eng::Log::contains("ChangeBackground: no background sprites"));
}

TEST_F(SceneUtilsTest, DebugHooks) {
    makeMusic();
    makeTemplate("bombman");
    makeTemplate("zombie1");
    auto* main = eng::GameObject::create("GameMain").addComponent<TestGenerator>();
    auto* probe = main->gameObject().addComponent<PanelProbe>();
    auto* spawner = eng::GameObject::create("enemy").addComponent<LevelGenerator>();
    // With its own routine off, the one enemy counted below can only come from createEnemy(1).
    spawner->setEnabled(false);
    auto* api = eng::GameObject::create("api").addComponent<ApiTest>();
    api->TestGenerator = main;
    api->LevelGenerator = spawner;
    eng::GameObject& cams = eng::GameObject::create("cams");
    eng::GameObject& infoA = eng::GameObject::create("infoA");
    eng::GameObject& infoB = eng::GameObject::create("infoB");
    infoB.setActive(false);
    api->listCamera = &cams;
    api->listThongTin = {&infoA, &infoB};
    frames(1);

    GameData::getInstance().coin = 40;
    api->createHero(3);
    // A bombman costs 100, so 40 coins become -60. The hook hires through the driver, which does
    // not look at the balance.
    EXPECT_EQ(GameData::getInstance().coin, -60);
    EXPECT_TRUE(eng::GameObject::find("new_bombman"));
    api->createEnemy(1);
    EXPECT_EQ(countTagged("enemy"), 1u);

    api->WinGame();
    // The probe sits on the driver's object, so it counts the win call that arrives there.
    EXPECT_EQ(probe->gameWins, 1);

    api->ToggleListCamera();
    EXPECT_FALSE(cams.activeSelf());
    api->ToggleListCamera();
    EXPECT_TRUE(cams.activeSelf());
    api->toggleListThongTin();
    // Each entry is flipped by its own state, not set to a common one: infoA was shown and hides,
    // infoB was hidden and shows.
    EXPECT_FALSE(infoA.activeSelf());
    EXPECT_TRUE(infoB.activeSelf());
}

TEST_F(SceneUtilsTest, TestBeamShowsForOneSecond) {
    eng::GameObject& gun = eng::GameObject::create("gun");
    gun.transform().setPosition({1, 2, 0});
    auto* line = gun.addComponent<eng::LineRenderer>();
    line->setEnabled(false);
    eng::GameObject& target = eng::GameObject::create("target");
    target.transform().setPosition({4, 2, 0});
    auto* laser = gun.addComponent<TestLaser>();
    laser->line = line;
    laser->target = &target.transform();
    // No frame runs before the first checks, so test() must switch the line on and set both ends
    // at once: the gun first, the target second. The checks at 0.9 s and 1.1 s then enclose the
    // one second it stays visible.
    laser->test();
    EXPECT_TRUE(line->enabled());
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->positions[0], (eng::Vec3{1, 2, 0}));
    EXPECT_EQ(line->positions[1], (eng::Vec3{4, 2, 0}));
    seconds(0.9f);
    EXPECT_TRUE(line->enabled());
    seconds(0.2f);
    EXPECT_FALSE(line->enabled());
}

TEST_F(SceneUtilsTest, AdsStartWhenTheInitialiserWakes) {
    EXPECT_FALSE(eng::MobileAds::isInitialized());
    eng::GameObject::create("ads").addComponent<AdsLoadInit>();
    // No frame runs in between, so the start-up belongs to adding the component, not to its first
    // frame.
    EXPECT_TRUE(eng::MobileAds::isInitialized());
    EXPECT_EQ(eng::MobileAds::logging()->count("initialize"), 1u);
}

TEST_F(SceneUtilsTest, LeaderboardReportsOnlyOnceSignedIn) {
    GameManager& gm = GameManager::getInstance();
    eng::LocalLeaderboard* board = eng::PlatformLeaderboard::local();
    ASSERT_NE(board, nullptr);
    GameData::getInstance().bestScore = 120;

    eng::Log::clear();
    gm.submitGameCenter();
    EXPECT_TRUE(board->reports().empty());
    EXPECT_TRUE(eng::Log::lines().empty()) << "signed out: nothing reported, nothing logged";
    gm.ShowLeaderboard();
    EXPECT_TRUE(eng::Log::contains("showLeaderboard"));
    EXPECT_EQ(board->leaderboardShown(), 0);

    // A failed sign-in changes nothing.
    board->signInSucceeds = false;
    gm.initGameCenter();
    frames(1);
    EXPECT_FALSE(gm.isAuthored);

    // A successful one reports the current best at once, and every later result its own.
    board->signInSucceeds = true;
    gm.initGameCenter();
    EXPECT_FALSE(gm.isAuthored) << "the answer comes back on a later frame";
    frames(1);
    EXPECT_TRUE(gm.isAuthored);
    // Exactly one report: the attempt made while signed out was dropped, not kept for later.
    ASSERT_EQ(board->reports().size(), 1u);
    EXPECT_EQ(board->reports()[0].boardId, Const::LEADER_BOARD_ID);
    EXPECT_EQ(board->reports()[0].score, 120);
    EXPECT_TRUE(eng::Log::contains("submitting score to GC..."));
    // A lower score is still sent. The board takes it as a second report but keeps 120 as its
    // best.
    GameData::getInstance().bestScore = 95;
    gm.submitGameCenter();
    ASSERT_EQ(board->reports().size(), 2u);
    EXPECT_EQ(board->reports()[1].score, 95);
    EXPECT_EQ(*board->best(Const::LEADER_BOARD_ID), 120);

    gm.ShowLeaderboard();
    gm.ShowAchievements();
    EXPECT_EQ(board->leaderboardShown(), 1);
    EXPECT_EQ(board->achievementsShown(), 1);

    // The ad hooks have no effect on the ads SDK.
    gm.hideBanner(true);
    gm.showBanner();
    gm.CacheInterestial();
    gm.ShowInterestitial();
    gm.initAds();
    gm.CacheVideo();
    EXPECT_TRUE(eng::MobileAds::logging()->calls().empty());
    EXPECT_FALSE(gm.isCachedVideo);
}
