// The pause menu's answers with their resets, codes and time scales, and the tutorial's pages and
// its pause that keeps the scale saved before it.
#include "game/screens/PanelGameMenu.h"
#include "game/screens/PanelTutorial.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Plays the pause menu and the tutorial by calling OnClick with objects that carry a button's
// name. Both panels work on the running time scale and the one saved in GameData: a pause saves
// first and then sets 0, and resuming puts the saved value back. Answers that leave the battle
// reset the level state, set the scale to 1 and hand a code to the fader, here a probe. The panels
// are built inactive, so their start runs only once a test shows them and lets a frame pass.
class PauseTutorialTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        root = &canvas();
        fader = &probe("PanelFade");
        // Hidden, so the menu has to activate the fader before sending it a code.
        fader->gameObject().setActive(false);
    }
    // The caption "?" is a placeholder, so a label filled in from the language file is easy to
    // tell from one left alone.
    eng::Button& button(const std::string& name, eng::GameObject* parent, const std::string& caption = "?") {
        eng::GameObject& b = ui(name, parent);
        b.addComponent<eng::UIImage>();
        label("Text", &b, caption);
        return *b.addComponent<eng::Button>();
    }
    // The object is switched off before the component is added, so nothing pauses the game until a
    // test shows the panel. Pages and texts are assigned here, but the three buttons are only
    // created as children: the panel finds them itself.
    PanelTutorial& makeTutorial() {
        eng::GameObject& t = ui("PanelTutorial", root);
        t.setActive(false);
        auto* tut = t.addComponent<PanelTutorial>();
        eng::Ref<eng::GameObject>* pages[] = {&tut->tutor0, &tut->tutor1, &tut->tutor2, &tut->tutor3};
        eng::Ref<eng::Text>* texts[] = {&tut->txt0, &tut->txt1, &tut->txt2, &tut->txt3};
        for (int k = 0; k < 4; ++k) {
            eng::GameObject& page = ui("tutor" + std::to_string(k), &t);
            *pages[k] = &page;
            *texts[k] = &label("Text", &page);
        }
        for (const char* n : {"btnPrev", "btnNext", "btnPlay"}) button(n, &t);
        return *tut;
    }
    // All buttons are assigned by hand here. Without a tutorial the PanelTutor field stays unset,
    // so such a menu must not be sent "btnTutorial".
    PanelGameMenu& makeMenu(PanelTutorial* tutorial) {
        eng::GameObject& m = ui("PanelGameMenu", root);
        m.setActive(false);
        auto* menu = m.addComponent<PanelGameMenu>();
        menu->btnResume = &button("btnResume", &m);
        menu->btnRetry = &button("btnRetry", &m);
        menu->btnTitle = &button("btnTitle", &m);
        menu->btnLevel = &button("btnLevel", &m, "Heroes");
        menu->btnTutor = &button("btnTutorial", &m);
        menu->panelFade = &fader->gameObject();
        if (tutorial) menu->PanelTutor = &tutorial->gameObject();
        return *menu;
    }
    // The top bar's pause: the scale saved, then 0, then the menu.
    static void pauseAt(float scale, PanelGameMenu& menu) {
        // The order matters: saving after the scale is 0 would make resume restore a standstill.
        // The frame at the end runs the menu's start.
        eng::Time::setTimeScale(scale);
        GameData::getInstance().timeScale = scale;
        eng::Time::setTimeScale(0);
        menu.gameObject().setActive(true);
        frames(1);
    }
    static std::vector<bool> pagesShown(PanelTutorial& t) {
        return {t.tutor0->activeSelf(), t.tutor1->activeSelf(), t.tutor2->activeSelf(), t.tutor3->activeSelf()};
    }
    // OnClick goes by the name of the object it gets, so a bare object does for the real button.
    static eng::GameObject* named(const char* n) { return &eng::GameObject::create(n); }

    eng::GameObject* root = nullptr;
    Probe* fader = nullptr;
};

TEST_F(PauseTutorialTest, ResumeReturnsToTheSavedScale) {
    // The texts must be there before the menu's start, which fills in the labels.
    object("Localization").addComponent<Localization>()->languages = {"texts/English.txt"};
    data();
    PanelGameMenu& menu = makeMenu(nullptr);
    // A scale of 3 tells restoring the saved value from merely going back to 1.
    pauseAt(3, menu);
    EXPECT_EQ(menu.btnResume->getComponentInChildren<eng::Text>()->text, "Resume");
    EXPECT_EQ(menu.btnRetry->getComponentInChildren<eng::Text>()->text, "Restart");
    EXPECT_EQ(menu.btnLevel->getComponentInChildren<eng::Text>()->text, "Heroes") << "keeps the label of the scene";
    menu.OnClick(named("btnResume"));
    EXPECT_EQ(eng::Time::timeScale(), 3.0f);
    EXPECT_FALSE(menu.gameObject().activeSelf());
    EXPECT_TRUE(fader->returnTitles.empty());
}

TEST_F(PauseTutorialTest, LeavingAnswersResetTheLevelAndGoThroughTheFader) {
    // The code -100 is this table's own mark for an answer that sends nothing. Only the title
    // answer puts the level back to 0; retry and level menu keep it at 2.
    struct Case {
        const char* button;
        std::int32_t code, cLevelAfter;
    } cases[] = {{"btnRetry", 3, 2}, {"btnTitle", -1, 0}, {"btnLevel", 2, 2}, {"somethingElse", -100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        resetAll();
        // SetUp runs again after the reset so that each case has its own canvas and a fader probe
        // without earlier codes.
        SetUp();
        GameData& d = data();
        d.cLevel = 2;
        // A value init does not give, so 100 below proves the reset.
        d.coin = 5;
        PanelGameMenu& menu = makeMenu(nullptr);
        pauseAt(3, menu);
        menu.OnClick(named(c.button));
        EXPECT_FALSE(menu.gameObject().activeSelf());
        EXPECT_EQ(d.cLevel, c.cLevelAfter);
        if (c.code == -100) {
            EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "any other name only hides the menu";
            EXPECT_TRUE(fader->returnTitles.empty());
            continue;
        }
        EXPECT_EQ(d.coin, 100) << "per-level state reset";
        EXPECT_TRUE(fader->gameObject().activeSelf());
        EXPECT_EQ(fader->returnTitles, std::vector<std::int32_t>{c.code});
        // The saved 3 is not restored here; at 0 the fade would never advance.
        EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "the fade needs physics steps";
    }
}

TEST_F(PauseTutorialTest, TheTutorialFromThePauseMenuResumesAtTheScaleSavedBeforeIt) {
    data();
    PanelTutorial& tut = makeTutorial();
    PanelGameMenu& menu = makeMenu(&tut);
    pauseAt(3, menu);
    // The tutorial opens while the game already stands at 0. If it saved that scale, it would
    // overwrite the 3 and leave the battle frozen after play.
    menu.OnClick(named("btnTutorial"));
    frames(1);  // the tutorial's own start refreshes again
    EXPECT_TRUE(tut.gameObject().activeSelf());
    EXPECT_FALSE(menu.gameObject().activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_EQ(pagesShown(tut), (std::vector<bool>{true, false, false, false}));
    tut.OnClick(named("btnPlay"));
    EXPECT_FALSE(tut.gameObject().activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 3.0f);
}

TEST_F(PauseTutorialTest, TutorialPagesStepWithPreviousNextAndPlay) {
    data();
    PanelTutorial& tut = makeTutorial();
    tut.gameObject().setActive(true);  // the first level's start shows it at speed 1
    frames(1);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(GameData::getInstance().timeScale, 1.0f);
    // Page number, pages shown, whether previous can be pressed, then whether next and play are
    // visible. Previous is disabled on the first page but never hidden, while next and play are
    // switched on and off.
    auto state = [&] {
        return std::make_tuple(tut.cPage, pagesShown(tut), tut.btnPrev->interactable, tut.btnNext->gameObject().activeSelf(),
                               tut.btnPlay->gameObject().activeSelf());
    };
    using S = decltype(state());
    EXPECT_EQ(state(), (S{0, {1, 0, 0, 0}, false, true, false}));
    // The clicks build on each other, so their order is part of the test. Next gives way to play
    // on page 3; going back brings next in again but leaves play visible. The last click shows
    // that previous stops at page 0.
    const std::pair<const char*, S> steps[] = {
        {"btnNext", {1, {0, 1, 0, 0}, true, true, false}},  {"btnNext", {2, {0, 0, 1, 0}, true, true, false}},
        {"btnNext", {3, {0, 0, 0, 1}, true, false, true}},  {"btnPrev", {2, {0, 0, 1, 0}, true, true, true}},
        {"btnPrev", {1, {0, 1, 0, 0}, true, true, true}},   {"btnPrev", {0, {1, 0, 0, 0}, false, true, true}},
        {"btnPrev", {0, {1, 0, 0, 0}, false, true, true}},
    };
    for (const auto& [button, expected] : steps) {
        tut.OnClick(named(button));
        EXPECT_EQ(state(), expected) << button << " to page " << std::get<0>(expected);
    }
    tut.OnClick(named("btnPlay"));
    // Here the saved scale was 1, taken when the panel was first shown.
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

}  // namespace
