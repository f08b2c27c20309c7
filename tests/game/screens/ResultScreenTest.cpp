// The result screen: totals and the score, the latest bestScore, the upload, the crystal bonus,
// the right button's label and code by win, loss and last level, and the left button.
#include "game/battle/LevelGenerator.h"
#include "game/screens/PanelGameOver.h"
#include "game/screens/ScoreUploadPort.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Records what the result screen hands to the uploader.
class UploadRecorder : public eng::Component, public ScoreUploadPort {
public:
    // No case expects this starting name, so an upload sent before the name is set fails the
    // comparison.
    std::string levelName = "Level 1";
    std::int32_t score = 100;
    std::vector<std::pair<std::string, std::int32_t>> sent;

    static void describe(eng::TypeBuilder<UploadRecorder>&) {}
    void setUploadLevelName(const std::string& name) override { levelName = name; }
    void setUploadScore(std::int32_t s) override { score = s; }
    // Copies the name and score as they stand at this moment, so both setters have to run first.
    // Each call adds an entry, which lets a test tell one upload from two.
    void SendScoreLevel() override { sent.emplace_back(levelName, score); }
};

class ResultScreenTest : public ScreensTest {
protected:
    // Builds the scene around the panel but leaves the panel inactive, so that open() decides when
    // it comes up. The size of the wave list stands for the number of levels: with 5, the last one
    // is cLevel 4. The fader is not assigned to any field of the panel, so its object name has to
    // stay as it is.
    PanelGameOver& makePanel(std::int32_t levels) {
        eng::GameObject& enemy = object("enemy");
        auto* spawner = enemy.addComponent<LevelGenerator>();
        // Keeps the spawner from running on wave entries that hold nothing but defaults.
        spawner->setEnabled(false);
        spawner->danhSachWave.resize(static_cast<std::size_t>(levels));
        fader = &probe("PanelFade");
        upgrade = &probe("PanelUpgrade");
        upgrade->gameObject().setActive(false);
        highScore = &object("PanelHighScore");
        highScore->setActive(false);
        uploader = object("Uploader").addComponent<UploadRecorder>();
        eng::GameObject& root = canvas();
        eng::GameObject& panel = ui("PanelGameOver", &root);
        panel.setActive(false);
        auto* p = panel.addComponent<PanelGameOver>();
        // Holds the addresses of the panel's fields so that the loop below can fill them in place.
        // The labels all get the same object name, so a test has to read them through these
        // fields.
        eng::Ref<eng::Text>* texts[] = {&p->txt_title,          &p->txt_totalbuild,     &p->txt_timeused,
                                        &p->txt_totalkilled,    &p->txt_unitscore,      &p->txt_totalscore,
                                        &p->txt_bonus,          &p->txt_bonusNum,       &p->txt_totalbuildNum,
                                        &p->txt_timeusedNum,    &p->txt_totalkilledNum, &p->txt_unitscoreNum,
                                        &p->txt_totalscoreNum,  &p->txt_btnLeft,        &p->txt_btnRight};
        for (auto* t : texts) *t = &label("t", &panel);
        p->panelUpgrade = &upgrade->gameObject();
        p->hightScore = highScore;
        p->uploadScore = uploader;
        return *p;
    }
    // What the level driver does at the end of a level.
    static void open(PanelGameOver& p, bool won) {
        // The outcome is set before the panel is activated and told to refresh, because title,
        // bonus and button label depend on it.
        GameData& d = GameData::getInstance();
        d.isWin = won;
        d.isFail = !won;
        p.gameObject().setActive(true);
        eng::sendMessage(p.gameObject(), "refreshView");
        frames(1);
    }

    // Filled in by makePanel. A test that loops calls resetAll and then makePanel in each round,
    // so no round uses the pointers of the one before.
    Probe *fader = nullptr, *upgrade = nullptr;
    eng::GameObject* highScore = nullptr;
    UploadRecorder* uploader = nullptr;
};

// The total is unitScore + otherScore - seconds: 1500 + 2000 - 120 = 3380 for the first case, and
// 300 + 0 - 600 = -300 for the slow one, which is kept as a negative score. A win gives x3 when
// cLevel equals levelPassed and x1 when an older level is replayed; a loss gives x0.
TEST_F(ResultScreenTest, TheScoreAndBonusOfEachEnding) {
    struct Case {
        const char* what;
        bool won;
        std::int32_t cLevel, levelPassed, levels, unitScore, otherScore, seconds;
        std::int32_t total;
        const char *title, *right, *bonus;
    } cases[] = {
        {"newest level won", true, 2, 2, 5, 1500, 2000, 120, 3380, "missionAcc", "btnContinue", "x3"},
        {"replay won", true, 0, 4, 5, 300, 0, 10, 290, "missionAcc", "btnContinue", "x1"},
        {"lost", false, 1, 3, 5, 800, 0, 40, 760, "missionFail", "btnRetry", "x0"},
        {"last level won", true, 4, 4, 5, 100, 0, 0, 100, "missionAcc", "btnMainMenu", "x3"},
        {"slow level", true, 0, 0, 5, 300, 0, 600, -300, "missionAcc", "btnContinue", "x3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        keysAsTexts();
        GameData& d = data();
        PanelGameOver& p = makePanel(c.levels);
        // Runs before the assignments below so that it cannot overwrite the values of the case.
        d.init();
        d.cLevel = c.cLevel;
        d.levelPassed = c.levelPassed;
        d.unitScore = c.unitScore;
        d.otherScore = c.otherScore;
        d.timeelaspe = c.seconds;
        d.heroBuild = 7;
        d.enemyKilled = 9;
        // A speed other than 1 lets the end of the round check two things: the running scale drops
        // to 1, and the 3 is recorded in GameData.
        eng::Time::setTimeScale(3);
        open(p, c.won);
        EXPECT_EQ(p.txt_totalscoreNum->text, std::to_string(c.total));
        EXPECT_EQ(d.bestScore, c.total);
        ASSERT_EQ(uploader->sent.size(), 1u);
        // The level name sent is levelPassed as text, not cLevel: the replay case has cLevel 0 and
        // sends "4".
        EXPECT_EQ(uploader->sent[0], std::make_pair(std::to_string(c.levelPassed), c.total));
        EXPECT_EQ(p.txt_bonusNum->text, c.bonus);
        EXPECT_EQ(p.txt_title->text, c.title);
        EXPECT_EQ(p.txt_btnRight->text, c.right);
        EXPECT_EQ(p.txt_timeusedNum->text, std::to_string(c.seconds) + "s");
        EXPECT_EQ(p.txt_totalbuildNum->text, "7");
        EXPECT_EQ(p.txt_totalkilledNum->text, "9");
        EXPECT_EQ(p.txt_unitscoreNum->text, std::to_string(c.unitScore));
        EXPECT_EQ(p.txt_totalbuild->text, "totalBuild");
        EXPECT_TRUE(highScore->activeSelf());
        EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "the battle behind the panel runs at normal speed";
        EXPECT_FLOAT_EQ(d.timeScale, 3.0f);
    }
}

// The sum is 4,000,000,000, which would wrap to -294,967,296 in 32 bits. The score is expected to
// stop at the largest std::int32_t instead.
TEST_F(ResultScreenTest, ScoresBeyondTheIntegerRangeDoNotWrapRound) {
    GameData& d = data();
    PanelGameOver& p = makePanel(5);
    d.unitScore = 2'000'000'000;
    d.otherScore = 2'000'000'000;
    open(p, true);
    EXPECT_EQ(d.bestScore, 2147483647);
}

TEST_F(ResultScreenTest, TheButtonsPlayOnOrOpenTheUpgradesAndCloseThePanel) {
    struct Case {
        const char* what;
        const char* button;
        bool won;
        std::int32_t cLevel;
        std::int32_t code;         // -100: nothing sent to the fader
        std::int32_t cLevelAfter;
    } cases[] = {
        {"next level", "btnright", true, 1, 3, 2},   {"retry", "btnright", false, 1, 3, 1},
        {"last level won", "btnright", true, 4, -1, 0}, {"last level lost", "btnright", false, 4, 3, 4},
        {"upgrades", "btnleft", true, 1, -100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        GameData& d = data();
        PanelGameOver& p = makePanel(5);
        // Starts inactive so that the later check proves the click activated it.
        fader->gameObject().setActive(false);
        d.cLevel = c.cLevel;
        open(p, c.won);
        // A loose object is enough here, since the click is told apart by the object's name.
        eng::GameObject& button = object(c.button);
        p.OnClick(&button);
        EXPECT_EQ(d.cLevel, c.cLevelAfter);
        if (c.code == -100) {
            EXPECT_TRUE(fader->returnTitles.empty());
            EXPECT_TRUE(upgrade->gameObject().activeSelf());
            EXPECT_EQ(upgrade->refreshViews, 1);
        } else {
            EXPECT_TRUE(fader->gameObject().activeSelf()) << "the fader is made active before it is told";
            EXPECT_EQ(fader->returnTitles, std::vector<std::int32_t>{c.code});
        }
        // One frame passes before the lookup, so a removal put off until the frame ends is counted
        // too. The panel reference is not used after this.
        frames(1);
        EXPECT_FALSE(eng::GameObject::find("PanelGameOver")) << "either button closes the panel for good";
    }
}

}  // namespace
