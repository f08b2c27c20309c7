// The game played from the title screen, headless, by injected touches on the real scenes: title
// screen, level menu, the start overlay with level 0 and its tutorial, heroes hired through their
// icons until the enemy base falls, the result screen, the upgrade screen with one purchase, and on
// to the next level. Then a second process on the same data folder finds the progress and the
// upgrade kept. Pictures of the title screen, a level in play and the result screen are taken on
// the way and checked for their size and for being more than a cleared screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Image.h"
#include "engine/ui/Ui.h"
#include "game/battle/GameData.h"
#include "game/battle/LevelGenerator.h"
#include "tests/support/AppRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The run is pixel-bound in the software renderer, so it plays on a small screen unless
// BASEKEEP_SCREENS_SIZE (e.g. "1280x720", for the README's pictures) asks for another.
struct Size {
    int w = 640, h = 360;
};
Size screenSize() {
    Size s;
    if (const char* v = std::getenv("BASEKEEP_SCREENS_SIZE")) std::sscanf(v, "%dx%d", &s.w, &s.h);
    return s;
}
constexpr const char* kDataEnv = "BASEKEEP_SCREENS_SECOND_RUN";

// The game's application, headless, driven frame by frame with touches on named controls.
class Player : public basekeep_test::AppRun {
public:
    explicit Player(const fs::path& dataDir)
        : AppRun({.dataDir = dataDir,
                  .scene = "MainMenu",  // the title itself, past the start-up scene's terms gate
                  .width = screenSize().w,
                  .height = screenSize().h,
                  .guideSeen = true,
                  .picturesEnv = "BASEKEEP_SCREENS_PICTURES"}) {}
};

void expectPicture(const fs::path& file) { basekeep_test::expectPicture(file, 24, screenSize().w, screenSize().h); }

// Lit upgrade marks of a stat row on the upgrade screen.
int litMarks(const std::string& row) {
    eng::GameObject* r = eng::GameObject::find(row);
    if (!r) return -1;
    eng::Transform* lights = r->transform().find("lights");
    int lit = 0;
    for (int i = 0; lights && i < lights->childCount(); ++i)
        if (auto* img = lights->getChild(i)->gameObject().getComponent<eng::UIImage>(); img && img->enabled()) ++lit;
    return lit;
}

using basekeep_test::playUntilWon;

// The second process of the scenario below: the same test executable, started by it on the same
// data folder, runs this instead (so it is not a test of its own in the list).
static void progressSurvivesARestart(const char* data) {
    Player p(data);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.scene("MainMenu"));
    p.frames(2);
    GameData& d = GameData::getInstance();
    EXPECT_EQ(d.levelPassed, 1);
    EXPECT_EQ(d.nCrystal, 2);
    EXPECT_EQ(d.hero0State[0], 1);
    p.tap("btnStart");
    ASSERT_TRUE(p.scene("LevelMenu"));
    p.frames(2);
    EXPECT_EQ(Player::textOf("coinTab"), "x 2");
    EXPECT_EQ(litMarks("sel0"), 1);
    EXPECT_EQ(litMarks("sel1"), 0);
    EXPECT_EQ(p.finish(), 0);
}

TEST(ScreensScenario, OneLevelFromTheTitleScreenToTheNextLevel) {
    if (const char* data = std::getenv(kDataEnv)) return progressSurvivesARestart(data);
    fs::path dir = basekeep_test::makeTempDir("screens-flow");
    fs::path data = dir / "data";
    {
        Player p(data);
        ASSERT_TRUE(p.started);
        ASSERT_TRUE(p.scene("MainMenu"));
        p.frames(5);
        p.picture(dir / "title.png");
        EXPECT_EQ(Player::textOf("btnStart"), "Start");

        // Title -> level menu (fader, code 2) -> the battle with its start overlay (code -1).
        p.tap("btnStart");
        ASSERT_TRUE(p.scene("LevelMenu"));
        p.frames(2);
        EXPECT_EQ(Player::textOf("coinTab"), "x 0");
        p.tap("btnTitle");
        ASSERT_TRUE(p.scene("Game"));
        ASSERT_TRUE(p.until([] { return Player::find("btnStart") != nullptr; }, 120));

        // Start over from the first level: confirm, then the tutorial pauses the battle.
        p.tap("btnStart");
        p.tap("btnYes");
        GameData& d = GameData::getInstance();
        EXPECT_EQ(d.cLevel, 0);
        ASSERT_TRUE(p.until([] { return Player::find("PanelTutorial") != nullptr; }, 10));
        p.frames(2);
        EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "the tutorial pauses the battle";
        for (int i = 0; i < 3; ++i) p.tap("btnNext");
        p.tap("btnPlay");
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        auto* spawner = Player::find("enemy")->getComponent<LevelGenerator>();
        EXPECT_TRUE(spawner->enabled()) << "waves begin with the level";

        // Three times the speed through the top bar's toggle, then heroes through the icons.
        p.tap("ToggleSpeed");
        EXPECT_EQ(eng::Time::timeScale(), 3.0f);
        playUntilWon(p, 900);  // a level in play, with heroes on the lane
        p.picture(dir / "level.png");
        EXPECT_GT(d.heroBuild, 0);
        ASSERT_TRUE(playUntilWon(p, 60 * 60 * 10)) << "the enemy base falls to hired heroes";

        // The result screen: score, bonus, the upgrade screen, one purchase, the next level.
        ASSERT_TRUE(p.until([] { return Player::find("PanelGameOver") != nullptr; }, 10));
        p.frames(3);
        EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "the result screen sets normal speed";
        EXPECT_EQ(Player::textOf("PanelGameOver/box/ribbon"), "Mission accomplished");
        // The score of the moment the level was won (heroes behind the panel still add to theirs).
        EXPECT_GT(d.bestScore, 0);
        EXPECT_EQ(Player::textOf("PanelGameOver/box/totalscoreNum"), std::to_string(d.bestScore));
        EXPECT_EQ(Player::textOf("PanelGameOver/box/unitscoreNum").empty(), false);
        EXPECT_EQ(Player::textOf("PanelGameOver/box/bonusNum"), "x3");
        p.picture(dir / "result.png");
        EXPECT_EQ(d.levelPassed, 1);
        EXPECT_EQ(d.nCrystal, 3);

        p.tap("btnleft");
        ASSERT_TRUE(p.until([] { return Player::find("PanelUpgrade") != nullptr; }, 10));
        EXPECT_EQ(Player::textOf("coinTab"), "x 3");
        eng::GameObject* plus = &Player::find("sel0")->transform().find("plus")->gameObject();
        p.tap(*plus);
        EXPECT_EQ(d.hero0State[0], 1);
        EXPECT_EQ(Player::textOf("coinTab"), "x 2");
        EXPECT_EQ(litMarks("sel0"), 1);
        eng::Ref<eng::GameObject> oldBattle = Player::find("GameMain");
        p.tap("btnNext");
        EXPECT_TRUE(Player::find("PanelFade")->getComponent<eng::UIImage>()->enabled()) << "through the fader";
        ASSERT_TRUE(p.until([&] { return !oldBattle && Player::find("GameMain"); }, 200)) << "a new battle scene";
        p.frames(5);
        EXPECT_EQ(d.cLevel, 1);
        EXPECT_FALSE(Player::find("PanelStartMenu")) << "code 3 starts the level without the overlay";
        EXPECT_EQ(Player::textOf("PanelTopBar/mainbg/level"), "Level 2");
        EXPECT_TRUE(Player::find("enemy")->getComponent<LevelGenerator>()->enabled()) << "the next level starts at once";
        EXPECT_EQ(p.finish(), 0);
    }
    for (const char* pic : {"title.png", "level.png", "result.png"}) expectPicture(dir / pic);

    // A second process on the same data folder.
    std::string out = basekeep_test::runAgainInAnotherProcess(
        kDataEnv, data.string(), "ScreensScenario.OneLevelFromTheTitleScreenToTheNextLevel", dir / "second.log");
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

// The program itself, started on its first scene, pictures the title screen at 16:9, 4:3 and
// 19.5:9.
TEST(ScreensScenario, TheProgramPicturesItsTitleScreenOnEachScreenShape) {
    fs::path dir = basekeep_test::makeTempDir("screens-title");
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2340, 1080}}) {
        fs::path pic = dir / ("title-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        std::string cmd = "'" + std::string(BASEKEEP_EXE) + "' --headless --frames 30 --width " + std::to_string(w) +
                          " --height " + std::to_string(h) + " --screenshot '" + pic.string() + "' --data-dir '" +
                          (dir / "data").string() + "' > '" + (dir / "run.log").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        auto img = eng::Image::load(pic);
        ASSERT_TRUE(img) << pic;
        EXPECT_EQ(img->width, w);
        EXPECT_EQ(img->height, h);
        EXPECT_GT(img->distinctColours(), 24u) << pic << " shows more than a cleared screen";
    }
}

}  // namespace
