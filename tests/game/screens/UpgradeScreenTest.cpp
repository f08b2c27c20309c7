// The hero upgrade screen: crystal purchases and the stored levels, the level marks, the pages,
// the next button's label by scene and result, the buttons that save and leave, the tip and the
// video offer.
#include "game/battle/LevelGenerator.h"
#include "game/screens/PanelUpGradeTip.h"
#include "game/screens/PanelUpgrade.h"
#include "game/screens/PanelWatchVideo.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Builds the upgrade panel from bare objects, calls its handlers directly and reads the outcome
// from the game data, the settings store and the lit marks. Tests fill the hero levels and
// crystals before open, because the panel draws from them; a change made later needs setLights to
// show. Purchases reach the settings store at once but the disk only through the handlers that
// leave the screen, which the tests follow with the store's dirty flag. The tip and the video
// offer are built separately and share just the fixture.
class UpgradeScreenTest : public ScreensTest {
protected:
    // The screen as the scenes have it, inactive until `open`.
    PanelUpgrade& makePanel() {
        fader = &probe("PanelFade");
        eng::GameObject& root = canvas();
        eng::GameObject& p = ui("PanelUpgrade", &root);
        p.setActive(false);
        for (const char* page : PanelUpgrade::kPageNames) ui(page, &p);
        // The panel is given no pointer to this label, yet a test reads the crystal count through
        // txtCoin, so the panel looks it up itself and these names matter.
        label("Text", &ui("coinTab", &p));
        // Rows count from 0 (sel0 to sel2) but marks from 1 (crystal1 to crystal6). The helpers
        // marks and plus rely on the same names.
        for (int j = 0; j < 3; ++j) {
            eng::GameObject& row = ui("sel" + std::to_string(j), &p);
            label("lb_type", &row);
            eng::GameObject& lights = ui("lights", &row);
            for (int n = 1; n <= 6; ++n) image("crystal" + std::to_string(n), &lights);
            ui("plus", &row);
        }
        auto* panel = p.addComponent<PanelUpgrade>();
        // btnOK is the label inside btnNext, not the button. That is why nextButton goes up to the
        // parent to see whether the button shows.
        panel->btnOK = &label("Text", &ui("btnNext", &p));
        panel->btnTitle = &label("Text", &ui("btnTitle", &p));
        return *panel;
    }
    static void open(PanelUpgrade& panel) {
        panel.gameObject().setActive(true);
        frames(1);
    }
    // Which marks of a row are lit.
    static std::string marks(int row) {
        eng::Transform* lights = eng::GameObject::find("sel" + std::to_string(row))->transform().find("lights");
        // One character per mark, starting at crystal1: a level of 3 reads "###...".
        std::string s;
        for (int n = 1; n <= 6; ++n)
            s += lights->find("crystal" + std::to_string(n))->gameObject().getComponent<eng::UIImage>()->enabled() ? '#' : '.';
        return s;
    }
    // All three objects are called "plus", so the pressed object's own name does not tell
    // OnPlusClick which row was meant.
    static eng::GameObject* plus(int row) {
        return &eng::GameObject::find("sel" + std::to_string(row))->transform().find("plus")->gameObject();
    }
    // The fallback "(none)" tells a key that was never written from one that holds levels.
    static std::string stored(const char* key) { return eng::SettingsStore::get().getString(key, "(none)"); }
    eng::GameObject* nextButton(PanelUpgrade& p) { return &p.btnOK->transform().parent()->gameObject(); }

    Probe* fader = nullptr;
};

TEST_F(UpgradeScreenTest, APlusPressSpendsACrystalAndStoresTheLevels) {
    GameData& d = data();
    d.hero2State = {1, 3, 0};
    d.nCrystal = 2;
    PanelUpgrade& panel = makePanel();
    open(panel);
    // Two turns lead from page 0 to page 2, the page that shows and changes hero2State.
    panel.pageRight();
    panel.pageRight();
    ASSERT_EQ(panel.cpage, 2);
    EXPECT_EQ(marks(1), "###...");
    // Saving clears the dirty flag, so finding it set after the press proves that the purchase
    // wrote to the store without saving.
    eng::SettingsStore::get().save();

    panel.OnPlusClick(plus(1));
    EXPECT_EQ(d.hero2State, (std::array<std::int32_t, 3>{1, 4, 0}));
    EXPECT_EQ(stored("hero2state"), "1_4_0");
    EXPECT_EQ(d.nCrystal, 1);
    EXPECT_EQ(storedInt("cystalnum"), 1);
    EXPECT_EQ(panel.txtCoin->text, "x 1");
    EXPECT_EQ(marks(0), "#.....");
    EXPECT_EQ(marks(1), "####..");
    EXPECT_EQ(marks(2), "......");
    EXPECT_TRUE(eng::SettingsStore::get().dirty()) << "written to disk only by the leaving buttons";
    // Null is accepted because this handler does not depend on which object was pressed.
    panel.OnOKClick(nullptr);
    EXPECT_FALSE(eng::SettingsStore::get().dirty());
    EXPECT_FALSE(panel.gameObject().activeSelf());
}

// The two refusals differ. With crystals but a full stat the count is stored again and the levels
// are not; without crystals nothing is stored, even for a stat that still has room.
TEST_F(UpgradeScreenTest, AFullStatOrNoCrystalsBuyNothing) {
    GameData& d = data();
    d.hero0State = {6, 0, 0};
    d.nCrystal = 2;
    // 99 disagrees with the 2 in memory on purpose, so a rewrite of the key becomes visible.
    eng::SettingsStore::get().setInt("cystalnum", 99);
    PanelUpgrade& panel = makePanel();
    open(panel);
    panel.OnPlusClick(plus(0));
    EXPECT_EQ(d.hero0State[0], 6);
    EXPECT_EQ(d.nCrystal, 2);
    EXPECT_EQ(storedInt("cystalnum"), 2) << "the unchanged count is stored again";
    EXPECT_EQ(stored("hero0state"), "(none)");
    EXPECT_EQ(marks(0), "######");

    // Stored levels are taken as they stand, past the top or below 0: the marks and the steps keep
    // to their own range.
    d.hero0State = {12, -2, 0};
    // The levels were changed directly in the game data, so the marks must be redrawn by hand. 12
    // lights all six and -2 lights none, while the stored numbers stay as they are.
    panel.setLights();
    EXPECT_EQ(marks(0), "######");
    EXPECT_EQ(marks(1), "......");
    // 12 lies past the top of 6, so a limit tested by equality alone would let this purchase
    // through.
    panel.OnPlusClick(plus(0));
    EXPECT_EQ(d.hero0State[0], 12);
    EXPECT_EQ(d.nCrystal, 2);

    d.nCrystal = 0;
    eng::SettingsStore::get().setInt("cystalnum", 99);
    panel.OnPlusClick(plus(2));
    EXPECT_EQ(d.hero0State[2], 0);
    EXPECT_EQ(storedInt("cystalnum"), 99) << "nothing is stored without crystals";
}

TEST_F(UpgradeScreenTest, ArrowsTurnThePagesWithoutWrappingAround) {
    GameData& d = data();
    d.hero0State = {1, 0, 0};
    d.hero4State = {0, 0, 5};
    PanelUpgrade& panel = makePanel();
    open(panel);
    // One digit per page in the order of kPageNames, so "00010" means that page 3 alone is active.
    auto shown = [&] {
        std::string s;
        for (const char* page : PanelUpgrade::kPageNames) s += panel.transform().find(page)->gameObject().activeSelf() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "10000");
    panel.pageLeft();
    EXPECT_EQ(panel.cpage, 0);
    EXPECT_EQ(shown(), "10000");
    // Four presses reach page 4 and the last two must do nothing; with wrapping, six presses over
    // five pages would end on page 1.
    for (int i = 0; i < 6; ++i) panel.pageRight();
    EXPECT_EQ(panel.cpage, 4);
    EXPECT_EQ(shown(), "00001");
    EXPECT_EQ(marks(0), "......");
    // The marks follow the page: row 2 now shows the 5 of hero4State, where page 0 had shown
    // hero0State.
    EXPECT_EQ(marks(2), "#####.");
    panel.pageLeft();
    EXPECT_EQ(shown(), "00010");
}

TEST_F(UpgradeScreenTest, TheNextButtonReadsBySceneAndResult) {
    // levels is how many waves the generator holds and cLevel counts from 0, so with 5 levels
    // cLevel 4 is the last and the next button is hidden. A levels value of 0 creates no generator
    // at all, as in the level menu.
    struct Case {
        const char* what;
        const char* scene;
        std::int32_t levels, cLevel;
        bool failed;
        bool shown;
        const char* label;
    } cases[] = {
        {"battle, won", "Game", 5, 1, false, true, "NextLevel"},
        {"battle, lost", "Game", 5, 1, true, true, "btnRetry"},
        {"battle, last level", "Game", 5, 4, false, false, "NextLevel"},
        {"level menu", "LevelMenu", 0, 0, false, true, "btnClose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        // The scene is empty because its name is what the panel's label depends on here.
        ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(R"({"objects": []})", c.scene).ok);
        keysAsTexts();
        GameData& d = data();
        d.cLevel = c.cLevel;
        d.isFail = c.failed;
        if (c.levels > 0) object("enemy").addComponent<LevelGenerator>()->danhSachWave.resize(static_cast<std::size_t>(c.levels));
        PanelUpgrade& panel = makePanel();
        open(panel);
        EXPECT_EQ(nextButton(panel)->activeSelf(), c.shown);
        EXPECT_EQ(panel.btnOK->text, c.label);
        EXPECT_EQ(panel.btnTitle->text, "btnTitle");
    }
}

TEST_F(UpgradeScreenTest, NextAndTitleSaveAndLeaveThroughTheFader) {
    GameData& d = data();
    d.cLevel = 1;
    d.isWin = true;
    PanelUpgrade& panel = makePanel();
    open(panel);
    // An unrelated value makes the store dirty, so a clean flag after the press shows that leaving
    // saved it.
    eng::SettingsStore::get().setInt("probe", 1);
    // Switched off first, so the handler has to activate the fader itself before using it.
    fader->gameObject().setActive(false);
    panel.OnNextClick();
    EXPECT_FALSE(eng::SettingsStore::get().dirty());
    EXPECT_TRUE(fader->gameObject().activeSelf());
    EXPECT_EQ(fader->returnTitles, std::vector<std::int32_t>{3});
    EXPECT_EQ(d.cLevel, 2);

    d.isWin = false;
    eng::SettingsStore::get().setInt("probe", 2);
    panel.OnNextClick();
    EXPECT_EQ(d.cLevel, 2) << "after a loss the same level is played again";
    panel.OnTitle();
    // The probe keeps the received values in order: both presses of next sent 3, the title button
    // sent -1.
    EXPECT_EQ(fader->returnTitles, (std::vector<std::int32_t>{3, 3, -1}));
    EXPECT_FALSE(eng::SettingsStore::get().dirty());
}

// Runs twice, without and with the stored flag. The flag hides the tip on its first frame, though
// the text is filled in either way; Close hides the tip and stores the flag for the next time.
TEST_F(UpgradeScreenTest, TheTipShowsUntilClosedOnce) {
    for (bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore);
        resetAll();
        if (closedBefore) eng::SettingsStore::get().setInt("upgradeTipShown", 1);
        keysAsTexts();
        eng::GameObject& tip = ui("PanelUpGradeTip", &canvas());
        auto* t = tip.addComponent<PanelUpGradeTip>();
        t->myTxt = &label("Text", &tip);
        frames(1);
        EXPECT_EQ(tip.activeSelf(), !closedBefore);
        EXPECT_EQ(t->myTxt->text, "purchaseTip");
        if (!closedBefore) {
            t->Close();
            EXPECT_FALSE(tip.activeSelf());
            EXPECT_EQ(storedInt("upgradeTipShown"), 1);
        }
    }
}

TEST_F(UpgradeScreenTest, TheVideoOfferOnlyEverSaysNoVideoIsReady) {
    keysAsTexts();
    data();
    eng::GameObject& offer = ui("PanelWatchVideo", &canvas());
    auto* v = offer.addComponent<PanelWatchVideo>();
    eng::GameObject& notCached = ui("notCached", &offer);
    notCached.setActive(false);
    v->notCached = &notCached;
    v->notCachedTitle = &label("title", &notCached);
    frames(1);
    EXPECT_EQ(v->notCachedTitle->text, "adsNotReady");
    // The buttons are loose objects, as OnClick goes by name. Yes opens the notice inside the
    // offer, so the offer has to stay active for it to be seen; OK then closes both.
    v->OnClick(&object("btnYes"));
    EXPECT_TRUE(notCached.activeSelf());
    EXPECT_TRUE(offer.activeSelf());
    v->OnClick(&object("btnOK"));
    EXPECT_FALSE(notCached.activeSelf());
    EXPECT_FALSE(offer.activeSelf());
    // OK has already closed the offer, so it is opened again to give no something to close.
    offer.setActive(true);
    v->OnClick(&object("btnNo"));
    EXPECT_FALSE(offer.activeSelf());
}

}  // namespace
