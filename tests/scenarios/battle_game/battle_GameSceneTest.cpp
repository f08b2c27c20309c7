// The battle scene "Game" headless: it loads with every game component, level 0 starts from the
// start overlay, the spawner sends waves on its 5 s tick up to the level's cap, the economy runs,
// the player's base falls into a lost level that nothing arriving later can turn into a win, and
// "continue" after every level is won replays the last one without touching the stored progress.
#include <gtest/gtest.h>

#include <set>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/Basement.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/LevelGenerator.h"
#include "game/battle/TestGenerator.h"
#include "game/battle/musicScript.h"
#include "game/screens/PanelFade.h"
#include "game/screens/PanelGameOver.h"
#include "game/screens/PanelStartMenu.h"
#include "game/screens/PanelTutorial.h"
#include "game/screens/ScoreUploadPort.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/SpriteRenderer.h"

namespace {

// Enemy templates until the units arrive: they stand where they are put and count their orders.
class StandInEnemy : public eng::Component {
public:
    std::int32_t moves = 0;
    static void describe(eng::TypeBuilder<StandInEnemy>& t) { t.handler("startMove", &StandInEnemy::startMove); }
    void startMove() { ++moves; }
};

// Counts the blows an object tagged "enemy" gets.
class HurtCounter : public eng::Component {
public:
    std::vector<std::int32_t> hurts;
    static void describe(eng::TypeBuilder<HurtCounter>& t) { t.handler("hurt", &HurtCounter::hurt); }
    void hurt(std::int32_t damage) { hurts.push_back(damage); }
};

// Records what the result screen hands the score uploader.
class RecordingUploader : public eng::Component, public ScoreUploadPort {
public:
    std::string levelName;
    int sends = 0;
    static void describe(eng::TypeBuilder<RecordingUploader>&) {}
    void setUploadLevelName(const std::string& name) override { levelName = name; }
    void setUploadScore(std::int32_t) override {}
    void SendScoreLevel() override { ++sends; }
};

class GameScene : public testing::Test {
protected:
    static void SetUpTestSuite() {
        basekeep_test::installForDrawnGameScenes();
        eng::registerComponent<StandInEnemy>("StandInEnemy");
        eng::registerComponent<HurtCounter>("HurtCounter");
        eng::registerComponent<RecordingUploader>("RecordingUploader");
    }

    void SetUp() override {
        basekeep_test::freshGame("scenario");
        auto r = basekeep_test::loadGameScene();
        ASSERT_TRUE(r) << r.error;
        // Stand-in templates of the seven enemy kinds, far off the lane.
        for (const char* name : {"zombie1", "faster", "wolf", "thrower", "ghost", "exploder", "gaint"}) {
            // The scene's own templates walk and fight; these tests count waves, so stand-ins
            // take their place.
            if (eng::GameObject* real = eng::GameObject::find(name)) eng::destroyImmediate(real);
            eng::GameObject& t = eng::GameObject::create(name);
            t.transform().setPosition({0, 40, 0});
            t.addComponent<StandInEnemy>();
        }
        frames(2);
    }
    void TearDown() override { eng::Engine::reset(); }

    static void frames(int n) { eng::Engine::runFrames(n, 1.0f / 50.0f); }
    static void seconds(float s) { eng::Engine::runSeconds(s, 1.0f / 50.0f); }
    static std::size_t enemies() { return eng::GameObject::findGameObjectsWithTag("enemy").size(); }

    // The player answers the start overlay: start over (level 0), confirm, then play on past the
    // tutorial pages.
    static void startLevelZero() { basekeep_test::startLevelZero(1.0f / 50.0f); }
};

}  // namespace

TEST_F(GameScene, LoadsWithItsBattleObjects) {
    for (const char* name : {"Main Camera", "music", "GameMain", "enemy", "basement", "housecover", "houseDetect",
                             "housedestroy", "househp", "househppbr", "TextCoin", "EffectParent", "PanelTopBar"})
        EXPECT_NE(eng::GameObject::find(name), nullptr) << name;
    auto* spawner = eng::findObjectOfType<LevelGenerator>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_FALSE(spawner->enabled()) << "waves wait for the start overlay";
    EXPECT_GE(spawner->levelCount(), 1);
    EXPECT_EQ(GameManager::getInstance().musicName, "bgmusic");
    EXPECT_TRUE(GameManager::getInstance().bgMusic->isPlaying());
    EXPECT_EQ(eng::GameObject::find("househp/Text")->getComponent<eng::Text>()->text, "Base");
    for (const eng::LogLine& l : eng::Log::linesAtLeast(eng::LogLevel::Error)) ADD_FAILURE() << l.text;
}

TEST_F(GameScene, LevelZeroSendsWavesOnTheTickUpToTheCap) {
    startLevelZero();
    ASSERT_EQ(eng::Time::timeScale(), 1.0f) << "the tutorial is closed";
    auto* spawner = eng::findObjectOfType<LevelGenerator>();
    ASSERT_TRUE(spawner->enabled());
    EXPECT_EQ(GameData::getInstance().cLevel, 0);

    // Watch the count every frame: it may only grow in the frame of a tick (every 5 s after start).
    std::set<std::int32_t> ticksWithSpawns;
    std::size_t last = enemies();
    EXPECT_EQ(last, 0u);
    for (int frame = 0; frame < 90 * 50; ++frame) {
        std::int32_t tickBefore = spawner->nGameTime;
        frames(1);
        std::size_t now = enemies();
        if (now != last) {
            EXPECT_EQ(spawner->nGameTime, tickBefore + 1) << "enemies arrive only with a tick";
            EXPECT_LT(last, 10u) << "no tick spawns once the cap of 10 is reached";
            ticksWithSpawns.insert(tickBefore);
        }
        last = now;
    }
    EXPECT_GE(spawner->nGameTime, 17);
    EXPECT_GE(enemies(), 10u);
    EXPECT_LE(enemies(), 14u) << "one tick adds at most the two entries' largest counts";
    EXPECT_FALSE(ticksWithSpawns.count(0)) << "the first tick spawns nothing";
    EXPECT_TRUE(ticksWithSpawns.count(1)) << "the second tick fires the every-tick entry";

    // Meanwhile the economy ran: coins every 5 s and the population cap at 20, 40 and 60 s.
    EXPECT_GE(GameData::getInstance().coin, 100 + 2 * 17);
    EXPECT_EQ(GameData::getInstance().people, 20);
    EXPECT_TRUE(eng::MobileAds::isInitialized());
    // The scene's ads take their settings from "AdmobSetting" (the scene data names no unit id).
    eng::LoggingAdsPlatform* ads = eng::MobileAds::logging();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(eng::MobileAds::requestConfiguration().maxAdContentRating, "PG");
    auto called = [&](const char* what, const std::string& detailStart) {
        for (const auto& c : ads->calls())
            if (c.what == what && c.detail.rfind(detailStart, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(called("loadInterstitial", "unit=basekeep-interstitial keywords=[game,tower defense]"));
    EXPECT_TRUE(called("showBanner", "unit=basekeep-banner "));
}

TEST_F(GameScene, TheBaseFallsAndTheLevelIsLost) {
    startLevelZero();
    auto* base = eng::findObjectOfType<Basement>();
    ASSERT_NE(base, nullptr);
    eng::sendMessage(eng::GameObject::find("basement"), "hurt", std::int32_t(4999));
    frames(1);
    EXPECT_TRUE(GameData::getInstance().isFail);
    EXPECT_FALSE(eng::GameObject::find("basement"));
    EXPECT_TRUE(eng::GameObject::find("PanelGameOver")) << "the result screen is open";
    eng::GameObject* debris = eng::GameObject::find("housedestroy");
    ASSERT_NE(debris, nullptr);
    EXPECT_NEAR(debris->transform().position().x, -3.0f, 0.5f);
    seconds(2.5f);
    EXPECT_FALSE(eng::GameObject::find("housedestroy"));
}

// Templates and parked skill objects (every object placed from prefabs/units/ but the ground) wait
// out of sight: no sprite of theirs reaches into the camera's view at 16:9, 4:3, 19.5:9 or portrait.
TEST_F(GameScene, TemplatesAndParkedSkillsAreOutOfEveryScreenShapesView) {
    eng::GraphicsOptions o;
    o.headless = true;
    o.width = 64;
    o.height = 64;
    auto graphics = eng::Graphics::create(o);  // sprites resolve their sizes on a device
    ASSERT_TRUE(graphics);
    std::vector<std::string> parked;
    for (const auto& entry : std::filesystem::directory_iterator(basekeep_test::sourceDir() / "assets/prefabs/units")) {
        auto doc = nlohmann::json::parse(std::ifstream(entry.path()), nullptr, false);
        ASSERT_TRUE(doc.is_object()) << entry.path();
        std::string name = doc.value("name", "");
        if (name != "ground") parked.push_back(name);
    }
    eng::Camera* camera = eng::Camera::main();
    ASSERT_TRUE(camera);
    const eng::Vec3 eye = camera->transform().position();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2340, 1080}, std::pair{720, 1280}}) {
        const float halfH = camera->orthographicSize, halfW = halfH * static_cast<float>(w) / static_cast<float>(h);
        for (const std::string& name : parked) {
            eng::GameObject* root = eng::GameObject::find(name);
            if (!root) continue;  // the enemy templates have stand-ins here, without sprites
            for (eng::SpriteRenderer* r : root->getComponentsInChildren<eng::SpriteRenderer>(true)) {
                const eng::Sprite* sprite = r->resolvedSprite();
                if (!sprite) continue;
                eng::Vec2 size = r->worldSize();
                eng::Vec3 p = r->transform().position();
                float left = p.x - sprite->pivotX * size.x, bottom = p.y - sprite->pivotY * size.y;
                bool inView = left < eye.x + halfW && left + size.x > eye.x - halfW && bottom < eye.y + halfH &&
                              bottom + size.y > eye.y - halfH;
                EXPECT_FALSE(inView) << name << "/" << r->gameObject().name() << " shows at " << w << "x" << h << " (x "
                                     << left << " to " << left + size.x << ", view to " << halfW << ")";
            }
        }
    }
}

TEST_F(GameScene, ALostLevelStaysLostWhateverArrivesAfterwards) {
    startLevelZero();
    GameData& d = GameData::getInstance();
    eng::GameObject& zombie = eng::GameObject::create("zombie");
    zombie.transform().setPosition({-40, 40, 0});
    zombie.setTag("enemy");
    auto* blows = zombie.addComponent<HurtCounter>();
    eng::sendMessage(eng::GameObject::find("basement"), "hurt", std::int32_t(4999));
    frames(1);
    ASSERT_TRUE(d.isFail);
    const std::int32_t crystals = d.nCrystal;

    // Heroes that walk past the enemy base (three sawmen take 600 off a bar of 250), then the tank
    // at the end of its run.
    auto* driver = eng::GameObject::find("GameMain")->getComponent<TestGenerator>();
    const float beyond = eng::GameObject::find("enemy")->transform().position().x + 1;
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* hero = driver->createHero(5);
        ASSERT_NE(hero, nullptr);
        hero->transform().setPosition({beyond, hero->transform().position().y, 0});
        d.nPeople += 1;
    }
    seconds(1);
    EXPECT_EQ(d.heroDied, 3) << "the heroes did arrive";
    eng::sendMessage(eng::GameObject::find("enemyhppbr"), "hurt", std::string("tank"));
    frames(1);

    EXPECT_TRUE(d.isFail);
    EXPECT_FALSE(d.isWin) << "never won and lost at once";
    EXPECT_FALSE(d.isLock);
    EXPECT_EQ(d.nCrystal, crystals);
    EXPECT_TRUE(blows->hurts.empty()) << "no final blow to the enemies after the result is shown";
}

TEST_F(GameScene, ContinueAfterEveryLevelIsWonReplaysTheLastLevel) {
    const std::int32_t count = eng::findObjectOfType<LevelGenerator>()->levelCount();
    ASSERT_GE(count, 1);
    GameData& d = GameData::getInstance();
    eng::SettingsStore& store = eng::SettingsStore::get();
    d.levelPassed = count;  // every level won
    store.setInt("levelPassed", count);
    d.nCrystal = 5;
    d.init();
    PanelFade::returnType = 3;  // what the result screen's and the upgrade screen's buttons send
    auto r = eng::SceneManager::loadSceneNow("Game");
    ASSERT_TRUE(r) << r.error;
    frames(2);
    PanelFade::returnType = -100;
    EXPECT_EQ(d.cLevel, count - 1) << "the last level is played again";
    EXPECT_EQ(d.levelPassed, count);
    EXPECT_EQ(store.getInt("levelPassed", -1), count) << "the stored progress is not rewritten";

    auto* driver = eng::GameObject::find("GameMain")->getComponent<TestGenerator>();
    ASSERT_TRUE(driver->panelGameOver);
    auto* result = driver->panelGameOver->getComponent<PanelGameOver>();
    ASSERT_NE(result, nullptr);
    auto* uploader = eng::GameObject::create("uploader").addComponent<RecordingUploader>();
    result->uploadScore = uploader;
    for (int i = 0; i < 100 && !d.isWin; ++i)
        eng::sendMessage(eng::GameObject::find("enemyhppbr"), "hurt", std::string("tank"));
    ASSERT_TRUE(d.isWin);
    frames(2);

    EXPECT_EQ(d.nCrystal, 6) << "a replay pays one crystal";
    EXPECT_EQ(store.getInt("cystalnum", -1), 6);
    EXPECT_EQ(d.levelPassed, count);
    EXPECT_EQ(store.getInt("levelPassed", -1), count);
    EXPECT_EQ(uploader->sends, 1);
    EXPECT_EQ(uploader->levelName, std::to_string(count)) << "the upload names the stored progress";
    ASSERT_TRUE(result->txt_bonusNum);
    EXPECT_EQ(result->txt_bonusNum->text, "x1");
}
