// The top bar: per-level reset on enable, counters and their colours, the lock covers by level,
// the clock in game time, the speed toggle and pause with the saved time scale, the mute toggles.
#include "game/screens/PanelTopBar.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Builds the bar's object tree by hand, activates it, and reads back labels, colours, active
// flags, the engine time scale and the settings store. Activation is what resets and draws the
// level, so a test prepares data() and the stored settings before it calls enabledBar(). The bar
// and the tests share state through GameData, eng::Time and the store, and the handlers are called
// directly with the object that was clicked.
class TopBarTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        eng::GameObject& music = object("music");
        music.addComponent<musicScript>();
        root = &canvas();
        label("count", &ui("superBox", root), "x?");
        menu = &object("PanelGameMenu");
        menu->setActive(false);
    }

    // The bar as the scene has it; enabling it (`setActive(true)`) starts the level's bookkeeping.
    PanelTopBar& makeBar() {
        eng::GameObject& bar = ui("PanelTopBar", root);
        // Inactive before the component is added, so its enable step cannot run until the labels,
        // `level`, the covers and the menu are in place.
        bar.setActive(false);
        eng::GameObject& bg = ui("mainbg", &bar);
        // These labels and the toggles are only created by name and never assigned, so the bar has
        // to look them up itself; `level`, the covers and the menu are wired by hand below.
        for (const char* n : {"TextCoin", "TextPeople", "TextRage", "TextTime"}) label(n, &bg);
        label("Text", &ui("btnGameMenu", &bg), "?");
        for (const char* n : {"ToggleMusic", "ToggleSfx"}) ui(n, &bg).addComponent<eng::Toggle>();
        auto* top = bar.addComponent<PanelTopBar>();
        top->level = &label("level", &bar);
        eng::Ref<eng::GameObject>* covers[] = {&top->lock1, &top->lock2, &top->lock3, &top->lock4,
                                               &top->lock5, &top->lock6, &top->locksupport};
        for (auto* c : covers) *c = &object("lock");
        top->panelGameMenu = menu;
        return *top;
    }
    PanelTopBar& enabledBar() {
        PanelTopBar& top = makeBar();
        top.gameObject().setActive(true);
        return top;
    }

    eng::GameObject* root = nullptr;
    eng::GameObject* menu = nullptr;
};

TEST_F(TopBarTest, LockCoversHideAsLevelsAreReached) {
    struct Case {
        std::int32_t level;
        // The covers fall in groups: 1, 4 and support at cLevel 1, 2 and 5 at cLevel 2, 3 and 6 at
        // cLevel 3.
        std::vector<bool> shown;  // lock1..lock6, locksupport
    } cases[] = {{0, {1, 1, 1, 1, 1, 1, 1}}, {1, {0, 1, 1, 0, 1, 1, 0}}, {2, {0, 0, 1, 0, 0, 1, 0}}, {3, {0, 0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        data().cLevel = c.level;
        PanelTopBar& top = enabledBar();
        std::vector<bool> shown;
        for (auto* lock : {&top.lock1, &top.lock2, &top.lock3, &top.lock4, &top.lock5, &top.lock6, &top.locksupport})
            shown.push_back((*lock)->activeSelf());
        EXPECT_EQ(shown, c.shown);
        // The next round builds another bar of the same name under the same canvas, so this one
        // has to be gone at once.
        eng::destroyImmediate(top.gameObject());
    }
}

TEST_F(TopBarTest, EnablingResetsTheLevelAndDrawsTheCounters) {
    GameData& d = data();
    // Stale values that enabling must overwrite: 7 becomes 100 and 99 becomes "00:00". cLevel and
    // nSuperBox are kept, and cLevel counts from 0, so 2 reads "Level 3".
    d.coin = 7;
    d.timeelaspe = 99;
    d.cLevel = 2;
    d.nSuperBox = 3;
    PanelTopBar& top = enabledBar();
    EXPECT_EQ(top.textCoin->text, "100");
    EXPECT_EQ(top.textPeople->text, "0/5");
    EXPECT_EQ(top.textRage->text, "0");
    EXPECT_EQ(top.textTime->text, "00:00");
    EXPECT_EQ(top.textNsuperbox->text, "x3");
    EXPECT_EQ(top.level->text, "Level 3");
    EXPECT_EQ(top.textMenu->text, "?") << "without a language table the label stays";

    // Only a count above the limit turns red: 6/5 does, while 5/5 goes back to black.
    d.nPeople = 6;
    d.people = 5;
    d.rage = 1234;
    // Sent by name here and called directly below, so the method must stay reachable under this
    // message name.
    eng::sendMessage(top.gameObject(), "refreshView");
    EXPECT_EQ(top.textPeople->text, "6/5");
    EXPECT_EQ(top.textPeople->color, (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(top.textRage->text, "1234");
    d.nPeople = 5;
    top.refreshView();
    EXPECT_EQ(top.textPeople->color, (eng::Color{0, 0, 0, 1}));
}

TEST_F(TopBarTest, TheClockCountsGameSeconds) {
    const std::pair<std::int32_t, const char*> texts[] = {{0, "00:00"}, {9, "00:09"}, {59, "00:59"}, {60, "01:00"},
                                                          {75, "01:15"}, {600, "10:00"}, {6000, "100:00"}};
    // Minutes are not carried into hours: 6000 s is 100 minutes and reads "100:00".
    for (auto [s, t] : texts) EXPECT_EQ(PanelTopBar::clockText(s), t) << s;

    PanelTopBar& top = enabledBar();
    // 50 steps make one game second, so 2950 steps stop just short of the minute.
    steps(59 * 50);
    EXPECT_EQ(top.textTime->text, "00:59");
    steps(50);
    EXPECT_EQ(top.textTime->text, "01:00");

    eng::Time::setTimeScale(0);
    frames(200);
    EXPECT_EQ(GameData::getInstance().timeelaspe, 60) << "paused, the clock stands still";
    // The scale is back at 1, so now the isPause flag alone has to hold the clock; 100 steps would
    // otherwise add 2 s.
    eng::Time::setTimeScale(1);
    GameData::getInstance().isPause = true;
    steps(100);
    EXPECT_EQ(GameData::getInstance().timeelaspe, 60);
}

TEST_F(TopBarTest, SpeedToggleAndPauseKeepTheScaleToResumeTo) {
    PanelTopBar& top = enabledBar();
    eng::GameObject& speed = ui("ToggleSpeed", root);
    auto* toggle = speed.addComponent<eng::Toggle>();
    auto& background = image("Background", &speed);

    // Changes the state without a callback, leaving the explicit upSpeed call as the only one that
    // acts.
    toggle->setIsOnWithoutNotify(true);
    top.upSpeed(&speed);
    EXPECT_EQ(eng::Time::timeScale(), 3.0f);
    EXPECT_FLOAT_EQ(GameData::getInstance().timeScale, 3.0f);
    EXPECT_FALSE(background.enabled());

    // Pausing zeroes the engine's scale but leaves 3 in GameData. A second press that saved the
    // current scale would store 0, and the game could not resume.
    top.OnClickMainMenu();
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FLOAT_EQ(GameData::getInstance().timeScale, 3.0f);
    top.OnClickMainMenu();  // already paused: the scale to resume to stays 3
    EXPECT_FLOAT_EQ(GameData::getInstance().timeScale, 3.0f);

    toggle->setIsOnWithoutNotify(false);
    top.upSpeed(&speed);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(GameData::getInstance().timeScale, 1.0f);
    EXPECT_TRUE(background.enabled());
}

TEST_F(TopBarTest, MuteTogglesShowAndStoreTheChoice) {
    // Stored before the bar is enabled, because enabling is when the toggles take up the saved
    // choice.
    eng::SettingsStore::get().setInt("sound", 1);
    PanelTopBar& top = enabledBar();
    EXPECT_TRUE(top.toggleMusic->isOn()) << "stored 1 = music muted";
    EXPECT_FALSE(top.toggleSFX->isOn());
    GameManager& gm = GameManager::getInstance();

    top.toggleMusic->setIsOnWithoutNotify(false);
    top.OnToggleMusic(&top.toggleMusic->gameObject());
    // isSoundOn carries the toggle's state, so 0 goes with a playing track and 1 with a stopped
    // one.
    EXPECT_EQ(GameData::getInstance().isSoundOn, 0);
    EXPECT_EQ(storedInt("sound"), 0);
    EXPECT_EQ(gm.musicName, "bgmusic");

    top.toggleMusic->setIsOnWithoutNotify(true);
    top.OnToggleMusic(&top.toggleMusic->gameObject());
    EXPECT_EQ(storedInt("sound"), 1);
    EXPECT_EQ(gm.musicName, "") << "the background track stopped";

    // Needs a running effect first, or the check that muting stops it would prove nothing.
    ASSERT_TRUE(gm.playSfx("explosion"));
    top.toggleSFX->setIsOnWithoutNotify(true);
    top.OnToggleMusic(&top.toggleSFX->gameObject());
    EXPECT_EQ(GameData::getInstance().isSfxOn, 1);
    EXPECT_EQ(storedInt("sfx"), 1);
    EXPECT_FALSE(gm.isPlayingSfx("explosion"));

    // An object that is neither of the two mute toggles must leave both stored values at 1.
    eng::GameObject& stranger = ui("Other", root);
    stranger.addComponent<eng::Toggle>();
    top.OnToggleMusic(&stranger);
    EXPECT_EQ(storedInt("sfx"), 1);
    EXPECT_EQ(storedInt("sound"), 1);
}

}  // namespace
