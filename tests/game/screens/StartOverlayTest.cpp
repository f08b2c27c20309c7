// The start overlay's three ways into a level (return code 3, continue, start over), what a level
// start does, the level chosen after the last one, and the notice's lines and frame-counted fade.
#include "game/battle/LevelGenerator.h"
#include "game/screens/EnemyHpBar.h"
#include "game/screens/PanelStartMenu.h"
#include "game/screens/PanelTip.h"
#include "game/screens/PanelTopBar.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Builds in code the battle objects a level start acts on, lets PanelStartMenu start on the next
// frame, and drives it through OnClick as its buttons would. Results are read from those objects:
// the spawner being enabled, the enemy base's health, the top bar's level text, and whether the
// tutorial and the notice are active. Return code and progress must be set before that first
// frame, because the overlay decides there whether to start a level at once or wait. The last test
// uses only the notice and sends it messages directly.
class StartOverlayTest : public ScreensTest {
protected:
    // The battle's pieces that a level start touches, then the overlay (started by the next frame).
    PanelStartMenu& makeOverlay(std::int32_t levels = 3) {
        root = &canvas();
        eng::GameObject& enemy = object("enemy");
        spawner = enemy.addComponent<LevelGenerator>();
        spawner->danhSachWave.resize(static_cast<std::size_t>(levels));
        // Starts disabled, so that finding it enabled later proves a level was started.
        spawner->setEnabled(false);
        eng::GameObject& bar = ui("enemyhppbr", root);
        bar.addComponent<eng::UIImage>();
        hp = bar.addComponent<EnemyHpBar>();
        eng::GameObject& top = ui("PanelTopBar", root);
        // Kept inactive until its level label is assigned, so the component does not come to life
        // with that field empty.
        top.setActive(false);
        topBar = top.addComponent<PanelTopBar>();
        topBar->level = &label("level", root);
        top.setActive(true);
        // A probe stands in for the tutorial panel; the tests look only at whether its object is
        // active.
        tutorial = &probe("PanelTutorial");
        tutorial->gameObject().setActive(false);
        eng::GameObject& tipObj = ui("PanelTip", root);
        tipObj.addComponent<eng::UIImage>();
        label("Text", &tipObj);
        tip = tipObj.addComponent<PanelTip>();
        tipObj.setActive(false);

        eng::GameObject& panel = ui("PanelStartMenu", root);
        auto* menu = panel.addComponent<PanelStartMenu>();
        auto button = [&](const char* name, bool shown) {
            eng::GameObject& b = ui(name, &panel);
            // The "?" is a placeholder, so a proper caption read later must have been written by
            // the overlay.
            label("Text", &b, "?");
            b.setActive(shown);
            return &b;
        };
        menu->btnStart = button("btnStart", true);
        menu->btnCon = button("btnContinue", true);
        menu->btnYes = button("btnYes", false);
        menu->btnNo = button("btnNo", false);
        menu->gameText = &label("gameText", &panel);
        menu->gameText->gameObject().setActive(false);
        menu->panelTutor = &tutorial->gameObject();
        menu->panelTip = &tipObj;
        return *menu;
    }
    bool shown(const eng::Ref<eng::GameObject>& g) const { return g->activeSelf(); }
    // Passes true to include inactive children, so a hidden button's caption can be read too.
    static std::string labelOf(const eng::Ref<eng::GameObject>& g) { return g->getComponentInChildren<eng::Text>(true)->text; }
    std::string tipLine() const { return eng::GameObject::find("PanelTip")->getComponentInChildren<eng::Text>()->text; }

    // Filled by makeOverlay and valid only until the next resetAll, which is why a test that
    // resets in a loop builds the overlay again on each pass.
    eng::GameObject* root = nullptr;
    LevelGenerator* spawner = nullptr;
    EnemyHpBar* hp = nullptr;
    PanelTopBar* topBar = nullptr;
    Probe* tutorial = nullptr;
    PanelTip* tip = nullptr;
};

TEST_F(StartOverlayTest, ReturnCodeThreeStartsTheNewestLevelWithoutShowingItself) {
    // Stored before data() is called, because that call creates the game state from the stored
    // settings.
    eng::SettingsStore::get().setInt("levelPassed", 2);
    GameData& d = data();
    d.cLevel = 0;  // whatever the screen that sent 3 had chosen
    PanelFade::returnType = 3;
    PanelStartMenu& menu = makeOverlay();
    frames(1);
    EXPECT_FALSE(menu.gameObject().activeSelf());
    EXPECT_EQ(d.cLevel, 2);
    EXPECT_TRUE(spawner->enabled()) << "waves begin";
    EXPECT_TRUE(tip->gameObject().activeSelf());
    // No language table exists in this test, so the notice shows the bare key, made of "levelname"
    // and the level index 2.
    EXPECT_EQ(tipLine(), "levelname2");
    EXPECT_FALSE(tutorial->gameObject().activeSelf()) << "the tutorial is for the first level";
    EXPECT_EQ(hp->OriginHP, 700 * 2 + 250) << "the enemy base has the health of the level played";
    // Levels count from 0 inside the game and from 1 on screen, so index 2 reads "Level 3".
    EXPECT_EQ(topBar->level->text, "Level 3");
}

TEST_F(StartOverlayTest, OtherwiseItWaitsForContinueOrAConfirmedStartOver) {
    // With the real table loaded, the buttons must show its words and not their keys.
    object("Localization").addComponent<Localization>()->languages = {"texts/English.txt"};
    GameData& d = data();
    d.levelPassed = 1;
    PanelFade::returnType = -1;
    PanelStartMenu& menu = makeOverlay();
    frames(5);
    EXPECT_TRUE(menu.gameObject().activeSelf());
    EXPECT_FALSE(spawner->enabled());
    EXPECT_EQ(labelOf(menu.btnStart), "Start");
    EXPECT_EQ(labelOf(menu.btnCon), "Continue");

    // Start does not begin a level while there is progress; it swaps the first pair of buttons for
    // yes, no and the question text.
    menu.OnClick(menu.btnStart.get());
    EXPECT_FALSE(shown(menu.btnStart));
    EXPECT_FALSE(shown(menu.btnCon));
    EXPECT_TRUE(shown(menu.btnYes));
    EXPECT_TRUE(shown(menu.btnNo));
    EXPECT_TRUE(menu.gameText->gameObject().activeSelf());
    menu.OnClick(menu.btnNo.get());
    EXPECT_TRUE(shown(menu.btnStart));
    EXPECT_TRUE(shown(menu.btnCon));
    EXPECT_FALSE(shown(menu.btnYes));
    EXPECT_FALSE(menu.gameText->gameObject().activeSelf());
    EXPECT_FALSE(spawner->enabled());

    menu.OnClick(menu.btnStart.get());
    menu.OnClick(menu.btnYes.get());
    // Starting over picks level 0 although levelPassed is 1, which gives the base 700 * 0 + 250 =
    // 250 health.
    EXPECT_EQ(d.cLevel, 0);
    EXPECT_FALSE(menu.gameObject().activeSelf());
    EXPECT_TRUE(tutorial->gameObject().activeSelf()) << "the first level shows the tutorial";
    EXPECT_TRUE(spawner->enabled());
    EXPECT_EQ(hp->OriginHP, 250);
}

TEST_F(StartOverlayTest, ContinueStartsTheNewestLevelThatExists) {
    struct Case {
        // With three levels the highest index is 2, so 3 and 99 both start level 2, with 700 * 2 +
        // 250 = 1650 health, while 1 starts level 1 with 950.
        std::int32_t levelPassed, expected;
    } cases[] = {{1, 1}, {2, 2}, {3, 2} /* the last level was won */, {99, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelPassed);
        // Also puts the return code back to -100, so the overlay waits for the click below and
        // does not start a level by itself.
        resetAll();
        eng::SettingsStore::get().setInt("levelPassed", c.levelPassed);
        GameData& d = data();
        PanelStartMenu& menu = makeOverlay(3);
        frames(1);
        menu.OnClick(menu.btnCon.get());
        EXPECT_EQ(d.cLevel, c.expected);
        EXPECT_EQ(d.levelPassed, c.levelPassed) << "only the level started is kept within the levels";
        EXPECT_EQ(storedInt("levelPassed"), c.levelPassed) << "the stored progress is never rewritten";
        EXPECT_EQ(hp->OriginHP, 700 * c.expected + 250);
        EXPECT_FALSE(tutorial->gameObject().activeSelf());
        EXPECT_TRUE(spawner->enabled());
    }
}

TEST_F(StartOverlayTest, TheNoticeShowsItsLineAndFadesOutInFrames) {
    makeOverlay();
    frames(1);
    eng::GameObject& tipObj = tip->gameObject();
    tipObj.setActive(true);
    eng::sendMessage(tipObj, "notUnlocked", std::int32_t{3});
    EXPECT_EQ(tipLine(), "willUnlock 3");
    EXPECT_FLOAT_EQ(tip->image->color.a, 1.0f);
    eng::Time::setTimeScale(0);  // the fade counts frames, so it runs while paused
    frames(60);
    // Each frame takes 0.01 off the alpha: 1 - 60 * 0.01 = 0.4. The tolerance allows for rounding
    // over the repeated subtractions.
    EXPECT_NEAR(tip->image->color.a, 0.4f, 1e-4);
    EXPECT_EQ(tip->mytext->color, tip->image->color);
    // Sent in the middle of a fade: without a restart the notice would be gone about 40 frames
    // later, well before the 100 frames it is expected to last below.
    eng::sendMessage(tipObj, "PeopleReachLimit");
    EXPECT_EQ(tipLine(), "populationExceed");
    EXPECT_FLOAT_EQ(tip->image->color.a, 1.0f) << "a new message starts the fade over";
    frames(100);
    EXPECT_TRUE(tipObj.activeSelf());
    frames(1);
    EXPECT_FALSE(tipObj.activeSelf()) << "hidden on the 101st frame";
    EXPECT_FALSE(tip->isFadeOut);
}

}  // namespace
