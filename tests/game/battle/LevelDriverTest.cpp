// The level driver: camera size by aspect, the economy routine, hiring, the test mode, the level
// music, and the win and loss paths with what they store.
#include "BattleTestSupport.h"
#include "engine/fx/Tween.h"
#include "engine/render/Camera.h"
#include "game/battle/TestGenerator.h"

using namespace battletest;

namespace {

// Each test starts with the music object and a camera tagged MainCamera in place, so both exist
// before a driver runs its first frame. The loss test compares the camera with this resting
// position during and after the shake.
class LevelDriverTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeMusic();
        camera_ = &eng::GameObject::create("Main Camera");
        camera_->setTag("MainCamera");
        camera_->transform().setPosition({0, 0, -10});
        camera_->addComponent<eng::Camera>();
    }

    // The object name matters: the win and loss tests look the driver up as "GameMain" to send it
    // messages. The position matters too, since hired heroes appear there. No frame runs here, so
    // a test can still set fields such as isTesting before the driver starts.
    TestGenerator& makeDriver(eng::Vec3 at = {-4, -1, 0}) {
        eng::GameObject& g = eng::GameObject::create("GameMain");
        g.transform().setPosition(at);
        return *g.addComponent<TestGenerator>();
    }

    // Result panels and an interstitial controller, wired as the scene does.
    void wirePanels(TestGenerator& driver) {
        gameOver_ = &eng::GameObject::create("PanelGameOver");
        gameOverProbe_ = gameOver_->addComponent<PanelProbe>();
        gameOver_->setActive(false);
        highScore_ = &eng::GameObject::create("PanelHighScore");
        highScore_->setActive(false);
        ads_ = eng::GameObject::create("ads").addComponent<eng::InterstitialAdController>();
        ads_->adUnitId = "test-interstitial";
        driver.panelGameOver = gameOver_;
        driver.panelHighScore = highScore_;
        driver.interstitialAdController = ads_;
    }

    eng::GameObject* camera_ = nullptr;
    eng::GameObject* gameOver_ = nullptr;
    eng::GameObject* highScore_ = nullptr;
    PanelProbe* gameOverProbe_ = nullptr;
    eng::InterstitialAdController* ads_ = nullptr;
};

}  // namespace

TEST_F(LevelDriverTest, CameraSizeFollowsTheAspectRatioInSinglePrecision) {
    struct Case {
        int w, h;
        float size;
    };
    // One pixel of width separates the second and third case: 1029 / 768 is about 1.3398 and gives
    // 2.3, 1030 / 768 is about 1.3411 and gives 2.0. The square and portrait cases show that
    // narrower shapes stay at 2.3.
    const Case cases[] = {
        {1024, 768, 2.3f},  // 4:3
        {1029, 768, 2.3f},
        {1030, 768, 2.0f},  // exactly the threshold in single precision (below it in double)
        {1280, 720, 2.0f},
        {2400, 1080, 2.0f},
        {768, 768, 2.3f},
        {720, 1280, 2.3f},  // portrait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        eng::Screen::setSize(c.w, c.h);
        auto* cam = camera_->getComponent<eng::Camera>();
        // 5 is neither of the expected sizes, so a value left by the previous pass cannot satisfy
        // the check.
        cam->orthographicSize = 5;
        eng::GameObject& g = makeDriver().gameObject();
        frames(1);
        EXPECT_FLOAT_EQ(cam->orthographicSize, c.size);
        eng::destroyImmediate(g);
    }
}

TEST_F(LevelDriverTest, EconomyGrowsThePopulationCapAndTricklesCoins) {
    GameData& d = GameData::getInstance();
    d.init();
    auto* bar = eng::GameObject::create("PanelTopBar").addComponent<PanelProbe>();
    makeDriver();
    struct Check {
        float at;
        std::int32_t people, coin;
    };
    // Level 0 (ceiling 20): +5 people at 20, 40 and 60 s, then no more; +2 coins every 5 s.
    const Check checks[] = {{4.5f, 5, 100}, {5.5f, 5, 102}, {19.5f, 5, 106}, {20.5f, 10, 108},
                            {40.5f, 15, 116}, {60.5f, 20, 124}, {100.5f, 20, 140}};
    // The check times lie half a second off the 5 s and 20 s steps, so frame rounding cannot move
    // a step across a check. At 20.5 s four coin steps and one cap step have run: 100 + 4 * 2 =
    // 108 coins and 5 + 5 = 10 people.
    float now = 0;
    for (const Check& c : checks) {
        seconds(c.at - now);
        now = c.at;
        SCOPED_TRACE("at " + std::to_string(c.at) + " s");
        EXPECT_EQ(d.people, c.people);
        EXPECT_EQ(d.coin, c.coin);
    }
    // 100.5 s hold 20 coin steps and five multiples of 20 s, but the cap is full after the third,
    // and a step that adds nobody redraws nothing.
    EXPECT_EQ(bar->refreshes, 20 + 3) << "one redraw per coin step and per cap step";

    // A pause stops the economy.
    eng::Time::setTimeScale(0);
    frames(600);
    EXPECT_EQ(d.coin, 140);
}

TEST_F(LevelDriverTest, PopulationCeilingByClampedLevel) {
    struct Case {
        std::int32_t level, ceiling;
    };
    for (const Case& c : {Case{7, 120}, Case{3, 100}, Case{-1, 20}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameData::getInstance().cLevel = c.level;
        GameData::getInstance().people = 5;
        eng::GameObject& g = makeDriver().gameObject();
        // Long enough for the highest ceiling: from 5 to 120 takes 23 steps of 5 people, or 460 s
        // at one step per 20 s.
        eng::Engine::runSeconds(600, 0.25f);
        EXPECT_EQ(GameData::getInstance().people, c.ceiling);
        eng::destroyImmediate(g);
    }
}

TEST_F(LevelDriverTest, HiringCopiesTheTemplateAndCharges) {
    struct Case {
        std::int32_t type;
        const char* name;
        std::int32_t cost;
    };
    const Case cases[] = {{1, "new_blademan", 20},   {2, "new_pistolman", 40}, {3, "new_bombman", 100},
                          {4, "new_gunman", 80},     {5, "new_sawman", 200},   {1111, "new_blademan", 0},
                          {1112, "new_pistolman", 0}};
    for (const char* t : {"blademan", "pistolman", "bombman", "gunman", "sawman"}) makeTemplate(t);
    auto* bar = eng::GameObject::create("PanelTopBar").addComponent<PanelProbe>();
    TestGenerator& driver = makeDriver({-4, -1, 0});
    // The driver starts here, before the first hire. No frame runs inside the loop, which is why a
    // new hero has not started when it is inspected.
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Refilled on each pass so the charges do not add up. 150 is below the 200 of type 5,
        // which therefore ends at -50: createHero() charges without looking at the balance.
        GameData::getInstance().coin = 150;
        int refreshes = bar->refreshes;
        eng::GameObject* hero = driver.createHero(c.type);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->name(), c.name);
        EXPECT_EQ(hero->tag(), "Player");
        EXPECT_EQ(GameData::getInstance().coin, 150 - c.cost) << "no balance test here";
        auto* unit = hero->getComponent<StandInUnit>();
        EXPECT_EQ(unit->startMoves, 1);
        EXPECT_EQ(unit->startedWhenMoved, 0) << "startMove arrives before the hero's start";
        eng::Vec3 p = hero->transform().position();
        EXPECT_FLOAT_EQ(p.x, -4);
        EXPECT_NEAR(p.y, -1, 0.0501f);
        EXPECT_EQ(bar->refreshes, refreshes + 1);
    }
    for (std::int32_t bad : {0, 6, -1, 1113, 11}) {
        GameData::getInstance().coin = 150;
        EXPECT_EQ(driver.createHero(bad), nullptr);
        EXPECT_EQ(GameData::getInstance().coin, 150);
    }
    EXPECT_EQ(countTagged("Player"), 7u);
}

TEST_F(LevelDriverTest, HiringWithoutTemplateIsLoggedAndFree) {
    TestGenerator& driver = makeDriver();
    GameData::getInstance().coin = 50;
    EXPECT_EQ(driver.createHero(1), nullptr);
    EXPECT_EQ(GameData::getInstance().coin, 50);
    EXPECT_TRUE(eng::Log::containsPart("no hero template \"blademan\""));
}

TEST_F(LevelDriverTest, TestModeHiresEveryFourSecondsAndStopsTheEconomy) {
    makeTemplate("blademan");
    makeTemplate("pistolman");
    GameData::getInstance().coin = 1000;
    TestGenerator& driver = makeDriver();
    driver.isTesting = true;
    seconds(3.9f);
    EXPECT_EQ(GameData::getInstance().cLevel, -1);
    EXPECT_EQ(countTagged("Player"), 0u);
    seconds(8.2f);  // 12.1 s: hires at 4, 8 and 12 s
    EXPECT_EQ(countTagged("Player"), 3u);
    std::int32_t spent = 1000 - GameData::getInstance().coin;
    // Only the 20 coin and the 40 coin template exist, so three hires cost 60 plus 20 for each
    // pistolman among them. The test does not fix which ones are picked and accepts all four sums.
    EXPECT_TRUE(spent == 60 || spent == 80 || spent == 100 || spent == 120) << spent;
    EXPECT_EQ(driver.nTime, 0) << "the economy routine is stopped";
}

TEST_F(LevelDriverTest, StartMovesUpOneLevelFindsTheBackgroundAndPlaysTheLevelMusic) {
    struct Case {
        const char* scene;
        const char* track;
    };
    for (const Case& c : {Case{"Game", "bgmusic"}, Case{"MainMenu", "bgsound"}, Case{"LevelMenu", ""}}) {
        SCOPED_TRACE(c.scene);
        resetAll();
        // GameMain lies two levels deep, under holder under root. After the start its parent is
        // root, so it has moved out of holder and now stands beside it.
        ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(R"({"objects": [
            {"name": "music", "components": [{"type": "musicScript"}]},
            {"name": "bg", "transform": {"position": [1, 2, 0]}},
            {"name": "root", "children": [{"name": "holder", "children": [
                {"name": "GameMain", "components": [{"type": "TestGenerator"}]}]}]}]})",
                                                         c.scene));
        frames(1);
        auto* driver = eng::findObjectOfType<TestGenerator>();
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(driver->transform().parent(), nullptr);
        EXPECT_EQ(driver->transform().parent()->gameObject().name(), "root");
        EXPECT_EQ(GameManager::getInstance().musicName, c.track);
        if (*c.track) {
            EXPECT_TRUE(GameManager::getInstance().bgMusic->isPlaying());
        }

        ASSERT_TRUE(driver->bg);
        // The scene does not wire bg, so the driver has found it by itself. Moving it away first
        // shows that resetPos() returns it to its place in the scene.
        driver->bg->transform().setPosition({9, 9, 0});
        driver->resetPos();
        EXPECT_EQ(driver->bg->transform().position(), (eng::Vec3{1, 2, 0}));
    }
}

TEST_F(LevelDriverTest, DebugOperations) {
    TestGenerator& driver = makeDriver();
    GameData::getInstance().coin = 10;
    driver.AddCoin();
    EXPECT_EQ(GameData::getInstance().coin, 2010);
    GameData::getInstance().levelPassed = 2;
    driver.setLevel(6);
    EXPECT_EQ(eng::SettingsStore::get().getInt("levelPassed"), 6);
    EXPECT_EQ(GameData::getInstance().levelPassed, 2) << "only the stored key changes";
}

// The reward depends on how the played level compares with levelPassed before the win. Equal gives
// 3 crystals and raises levelPassed by one, lower gives 1 crystal, higher gives 3 crystals but no
// progress.
TEST_F(LevelDriverTest, WinStoresCrystalsAndProgress) {
    struct Case {
        std::int32_t level, passed, crystals, passedAfter;
    };
    const Case cases[] = {
        {3, 3, 3, 4},  // the newest level: 3 crystals and the next level unlocked
        {1, 3, 1, 3},  // an older level: 1 crystal
        {5, 3, 3, 3},  // beyond the unlocked level: 3 crystals, nothing unlocked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", passed " + std::to_string(c.passed));
        resetAll();
        eng::SettingsStore::resetForTests(dataDir_);
        // The last pass saved its own values. Without an empty store the check below for an absent
        // levelPassed would read the 4 of the first case.
        eng::SettingsStore::get().deleteAll();
        makeMusic();
        TestGenerator& driver = makeDriver();
        wirePanels(driver);
        GameData& d = GameData::getInstance();
        frames(2);  // starts; the interstitial loads
        d.cLevel = c.level;
        d.levelPassed = c.passed;
        d.nCrystal = 10;
        eng::sendMessage(eng::GameObject::find("GameMain"), "gameWin");

        EXPECT_EQ(d.nCrystal, 10 + c.crystals);
        EXPECT_EQ(d.levelPassed, c.passedAfter);
        EXPECT_TRUE(d.isWin);
        EXPECT_FALSE(d.isFail);
        EXPECT_TRUE(gameOver_->activeSelf());
        EXPECT_TRUE(highScore_->activeSelf());
        EXPECT_EQ(gameOverProbe_->refreshes, 1);
        EXPECT_EQ(gameOverProbe_->winsSeen, 1);
        // gameWin() refreshes the panel before it raises levelPassed. In the first case the probe
        // sees 3 while the game data ends at 4.
        EXPECT_EQ(gameOverProbe_->levelPassedSeen, c.passed) << "the result screen sees the old progress";
        EXPECT_EQ(ads_->shownCount(), 1);

        // Saved: a fresh read of the file has the new values.
        eng::SettingsStore::reload();
        EXPECT_EQ(eng::SettingsStore::get().getInt("cystalnum"), 10 + c.crystals);
        // levelPassed is written only when it changes. In the second and third case the key does
        // not exist, so the default -1 comes back, while the crystals are stored in all three.
        EXPECT_EQ(eng::SettingsStore::get().getInt("levelPassed", -1), c.passedAfter == c.passed ? -1 : c.passedAfter);
    }
}

TEST_F(LevelDriverTest, LossOpensTheResultShakesTheCameraAndAsksForAnAd) {
    TestGenerator& driver = makeDriver();
    wirePanels(driver);
    // One frame instead of the win test's two: the driver has started but the ad is not loaded, so
    // asking for it must log and leave the loss flow intact.
    frames(1);  // the interstitial is still loading
    eng::sendMessage(eng::GameObject::find("GameMain"), "gameFailed");
    GameData& d = GameData::getInstance();
    EXPECT_TRUE(d.isFail);
    EXPECT_FALSE(d.isWin);
    EXPECT_TRUE(gameOver_->activeSelf());
    EXPECT_FALSE(highScore_->activeSelf()) << "a loss leaves the top scores closed";
    EXPECT_EQ(gameOverProbe_->refreshes, 1);
    EXPECT_TRUE(eng::Tween::isTweening(camera_->transform()));
    EXPECT_TRUE(eng::Log::contains("Interstitial ad is not ready yet."));
    EXPECT_EQ(d.nCrystal, 0);

    frames(2);
    EXPECT_NE(camera_->transform().position(), (eng::Vec3{0, 0, -10})) << "shaking";
    seconds(1.1f);
    EXPECT_FALSE(eng::Tween::isTweening(camera_->transform()));
    EXPECT_EQ(camera_->transform().position(), (eng::Vec3{0, 0, -10}));
}

TEST_F(LevelDriverTest, ALevelEndsOnce) {
    TestGenerator& driver = makeDriver();
    wirePanels(driver);
    frames(1);
    GameData& d = GameData::getInstance();

    // Lost, then lost again and "won": one result, nothing stored.
    driver.gameFailed();
    // The first call has decided the battle; the two that follow must neither refresh the panel
    // nor pay crystals.
    driver.gameFailed();
    driver.gameWin();
    EXPECT_EQ(gameOverProbe_->refreshes, 1);
    EXPECT_TRUE(d.isFail);
    EXPECT_EQ(d.nCrystal, 0);
    EXPECT_FALSE(eng::SettingsStore::get().hasKey("cystalnum"));

    // Won, then "lost": the win stands.
    d.init();
    // init() has cleared the result, which lets the same driver end a second battle. The counter
    // goes back to zero so the next check counts that battle alone.
    gameOverProbe_->refreshes = 0;
    driver.gameWin();
    driver.gameFailed();
    EXPECT_EQ(gameOverProbe_->refreshes, 1);
    EXPECT_TRUE(d.isWin);
    EXPECT_FALSE(d.isFail);
}
