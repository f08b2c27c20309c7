// Whole levels of the battle scene "Game" played headless with the real unit templates: level 0
// won by hiring heroes through the hire icon on a fixed schedule (crystals and progress stored),
// and a level without hires lost when the enemies bring the player's base down.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/musicScript.h"
#include "game/battle/enemy/EnemyBase.h"
#include "game/battle/hero/HeroBase.h"
#include "game/screens/IconHero.h"
#include "game/screens/PanelStartMenu.h"
#include "game/screens/PanelTutorial.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 50.0f;

class UnitsLevel : public testing::Test {
protected:
    static void SetUpTestSuite() { basekeep_test::installForGameScenes(); }

    void SetUp() override {
        basekeep_test::freshGame("units-level");
        auto r = basekeep_test::loadGameScene();
        ASSERT_TRUE(r) << r.error;
        frames(2);
    }
    void TearDown() override { eng::Engine::reset(); }

    static void frames(int n) { eng::Engine::runFrames(n, kFrame); }
    static GameData& gd() { return GameData::getInstance(); }

    // The player starts over at level 0 from the start overlay and plays on past the tutorial.
    static void startLevelZero() {
        basekeep_test::startLevelZero(kFrame);
        ASSERT_EQ(eng::Time::timeScale(), 1.0f);
        ASSERT_EQ(gd().cLevel, 0);
    }

    static IconHero* icon(const char* name) {
        eng::GameObject* g = eng::GameObject::find(name);
        return g ? g->getComponent<IconHero>() : nullptr;
    }

    static std::size_t count(const char* tag) { return eng::GameObject::findGameObjectsWithTag(tag).size(); }
};

}  // namespace

TEST_F(UnitsLevel, LevelZeroIsWonByHeroesHiredOnAFixedSchedule) {
    startLevelZero();
    IconHero* blade = icon("h1");
    IconHero* pistol = icon("h2");
    ASSERT_NE(blade, nullptr);
    ASSERT_NE(pistol, nullptr);

    // Every second: a tap on the blademan's icon, and every third second one on the pistolman's
    // (the icons themselves refuse taps that are early, unaffordable or over the population cap).
    int second = 0, kills = 0, hires = 0, arrivals = 0;
    bool sawFight = false;
    for (int frame = 1; frame <= 240 * 50 && !gd().isWin && !gd().isFail; ++frame) {
        if (frame % 50 == 0) {
            ++second;
            int built = gd().heroBuild;
            blade->touchme();
            if (second % 3 == 0) pistol->touchme();
            hires += gd().heroBuild - built;
        }
        int killed = gd().enemyKilled, died = gd().heroDied;
        frames(1);
        kills += gd().enemyKilled - killed;
        arrivals += gd().heroDied - died;
        if (count("enemy") > 0 && count("Player") > 2) sawFight = true;
    }
    EXPECT_TRUE(gd().isWin) << "after " << second << " s: " << hires << " hires, " << kills << " kills";
    EXPECT_FALSE(gd().isFail);
    EXPECT_TRUE(sawFight);
    EXPECT_GT(kills, 0) << "the heroes fought their way through";
    EXPECT_GT(gd().unitScore, 0);

    // The win pays 3 crystals at the newest level, raises the progress and stores both.
    EXPECT_EQ(gd().nCrystal, 3);
    EXPECT_EQ(gd().levelPassed, 1);
    EXPECT_EQ(eng::SettingsStore::get().getInt("cystalnum", 0), 3);
    EXPECT_EQ(eng::SettingsStore::get().getInt("levelPassed", 0), 1);
    EXPECT_TRUE(gd().isLock);
    frames(2);
    EXPECT_EQ(count("enemy"), 0u) << "the bar's final blow cleared the field";
    // The score upload has no server here: its two error lines are the offline game's.
    std::vector<std::string> uploadErrors;
    for (const eng::LogLine& l : eng::Log::linesAtLeast(eng::LogLevel::Error))
        if (l.text.rfind("Lỗi khi gửi điểm số: ", 0) == 0) uploadErrors.push_back("Error: " + l.text.substr(std::string("Lỗi khi gửi điểm số: ").size()));
    for (const eng::LogLine& l : eng::Log::linesAtLeast(eng::LogLevel::Error)) {
        bool upload = l.text.rfind("Lỗi khi gửi điểm số: ", 0) == 0 ||
                      std::find(uploadErrors.begin(), uploadErrors.end(), l.text) != uploadErrors.end();
        if (!upload) ADD_FAILURE() << l.text;
    }
}

TEST_F(UnitsLevel, WithoutHiresTheEnemiesBringTheBaseDownAndTheLevelIsLost) {
    startLevelZero();
    int frame = 0;
    while (!gd().isFail && frame < 300 * 50) {
        frames(1);
        ++frame;
    }
    EXPECT_TRUE(gd().isFail) << "after " << frame / 50 << " s";
    EXPECT_FALSE(gd().isWin);
    EXPECT_FALSE(eng::GameObject::find("basement"));
    EXPECT_EQ(gd().nCrystal, 0);
    EXPECT_EQ(gd().levelPassed, 0);
    EXPECT_EQ(eng::SettingsStore::get().getInt("cystalnum", 0), 0);
    EXPECT_EQ(gd().enemyKilled, 0);
    for (const eng::LogLine& l : eng::Log::linesAtLeast(eng::LogLevel::Error)) ADD_FAILURE() << l.text;
}
