// The support-box dialog: offering a box or saying there is none, spending one (stored and saved at
// once, the icon's cool-down restarted, the top bar redrawn), and resuming at the saved scale.
#include "engine/ui/Button.h"
#include "game/screens/PanelConfirmSupport.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Drives the support dialog through its handlers and compares the game data, the settings store,
// the icon's mask and the time scale before and after. Three tests build the dialog with
// makeDialog; the last takes it from the HUD prefab. All of them go through open, which stops the
// clock first, so a later time scale of 1 or 3 must come from the dialog. A test that needs a
// certain number of boxes stores it before it fetches the game data.
class SupportDialogTest : public ScreensTest {
protected:
    // Labels and images are assigned while the dialog is still inactive. btnYes is not assigned
    // here although the tests read it, so the dialog has to find that child by itself and the name
    // "btnYes" must stay.
    PanelConfirmSupport& makeDialog() {
        keysAsTexts();
        eng::GameObject& root = canvas();
        eng::GameObject& box = ui("superBox", &root);
        // The mask starts empty, so the fill of 1 read after a box is used shows a real change.
        mask = &image("iconmask", &box);
        mask->setFillAmount(0);
        topBar = &probe("PanelTopBar");
        eng::GameObject& d = ui("PanelConfirmSupport", &root);
        d.setActive(false);
        auto* dialog = d.addComponent<PanelConfirmSupport>();
        dialog->txt_title = &label("title", &d);
        dialog->txt_context = &label("context", &d);
        dialog->imageCoin = &image("coin", &d);
        dialog->imageTick = &image("tick", &d);
        eng::GameObject& yes = ui("btnYes", &d);
        yes.addComponent<eng::UIImage>();
        dialog->txt_btnYes = &label("Text", &yes);
        dialog->txt_btnNo = &label("Text", &ui("btnNo", &d));
        return *dialog;
    }
    // What the "superBox" icon does: pause without saving, show, refresh.
    static void open(PanelConfirmSupport& dialog) {
        eng::Time::setTimeScale(0);
        dialog.gameObject().setActive(true);
        eng::sendMessage(dialog.gameObject(), "refreshView");
        frames(1);
    }
    // Makes a fresh object that is not one of the dialog's own children. OnClick still reacts to
    // it, which shows that the answer is chosen by the object's name and not by its address.
    static eng::GameObject* named(const char* n) { return &eng::GameObject::create(n); }

    eng::UIImage* mask = nullptr;
    Probe* topBar = nullptr;
};

TEST_F(SupportDialogTest, UsingABoxGivesCoinsAndRageAndIsSavedAtOnce) {
    GameData& d = data();
    d.init();
    ASSERT_EQ(d.nSuperBox, 2) << "a new install has two boxes";
    PanelConfirmSupport& dialog = makeDialog();
    open(dialog);
    EXPECT_EQ(dialog.txt_title->text, "askSupport");
    EXPECT_EQ(dialog.txt_context->text, "supportRule");
    EXPECT_TRUE(dialog.imageTick->enabled());
    EXPECT_FALSE(dialog.imageCoin->enabled());
    EXPECT_TRUE(dialog.btnYes->getComponent<eng::UIImage>()->enabled());

    dialog.OnClick(dialog.btnYes.get());
    EXPECT_EQ(d.nSuperBox, 1);
    // Coins start at 100, as the test without a box shows, so one box adds 2000: 100 + 2000 =
    // 2100.
    EXPECT_EQ(d.coin, 2100);
    EXPECT_EQ(d.rage, 2000);
    EXPECT_FLOAT_EQ(mask->fillAmount(), 1.0f) << "the icon's cool-down starts over";
    EXPECT_EQ(topBar->refreshViews, 1);
    EXPECT_FALSE(dialog.gameObject().activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    eng::SettingsStore::reload();  // what is on disk
    // Reloading drops values held in memory alone, so reading 1 here means the dialog saved the
    // store itself.
    EXPECT_EQ(storedInt("nSuperBox"), 1);
}

TEST_F(SupportDialogTest, WithoutABoxOnlyTheNoButtonShows) {
    // Stored before init, which would otherwise start with the two boxes of a new install.
    eng::SettingsStore::get().setInt("nSuperBox", 0);
    GameData& d = data();
    d.init();
    PanelConfirmSupport& dialog = makeDialog();
    open(dialog);
    EXPECT_EQ(dialog.txt_title->text, "NoSupport");
    EXPECT_EQ(dialog.txt_context->text, "UseSupport");
    EXPECT_FALSE(dialog.imageTick->enabled());
    EXPECT_TRUE(dialog.imageCoin->enabled());
    EXPECT_FALSE(dialog.btnYes->getComponent<eng::UIImage>()->enabled());
    EXPECT_FALSE(dialog.txt_btnYes->enabled());
    dialog.OnClick(dialog.btnYes.get());  // a press that still arrives changes nothing but resumes
    EXPECT_EQ(d.coin, 100);
    EXPECT_EQ(d.nSuperBox, 0);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

// Runs three answers with two box counts, six cases in all. Yes and no both bring back the
// recorded speed, with or without boxes; a press with another name closes the dialog but leaves
// the clock at 0.
TEST_F(SupportDialogTest, EveryAnswerResumesAtTheRecordedSpeed) {
    for (const char* answer : {"btnYes", "btnNo", "elsewhere"}) {
        for (std::int32_t boxes : {0, 2}) {
            SCOPED_TRACE(std::string(answer) + " with " + std::to_string(boxes));
            // Each case needs a new start, or the objects and settings of the previous one would
            // carry over.
            resetAll();
            SetUp();
            eng::SettingsStore::get().setInt("nSuperBox", boxes);
            GameData& d = data();
            // 3 differs from the normal speed of 1, so a dialog that resumed at a fixed 1 would
            // fail.
            d.timeScale = 3;  // the speed toggle's record
            PanelConfirmSupport& dialog = makeDialog();
            open(dialog);
            dialog.OnClick(named(answer));
            EXPECT_FALSE(dialog.gameObject().activeSelf());
            EXPECT_EQ(eng::Time::timeScale(), std::string(answer) == "elsewhere" ? 0.0f : 3.0f);
        }
    }
}

// The dialog as the battle's HUD has it: its buttons sit under "box", one level below the dialog.
TEST_F(SupportDialogTest, TheHudDialogFindsItsNestedYesButton) {
    for (std::int32_t boxes : {0, 2}) {
        SCOPED_TRACE(std::to_string(boxes) + " boxes");
        resetAll();
        SetUp();
        eng::SettingsStore::get().setInt("nSuperBox", boxes);
        keysAsTexts();
        GameData& d = data();
        d.init();
        eng::LoadResult result;
        eng::GameObject* hud = eng::SceneManager::instantiatePrefabFromJson(
            eng::Resources::readText("prefabs/ui/GameHUD.json").value_or(""), nullptr, "prefabs/ui/GameHUD.json", &result);
        ASSERT_TRUE(hud) << result.error;
        frames(1);
        auto* dialog = hud->getComponentInChildren<PanelConfirmSupport>(true);
        ASSERT_NE(dialog, nullptr);
        open(*dialog);
        eng::Transform* yes = dialog->transform().find("box/btnYes");
        eng::Transform* no = dialog->transform().find("box/btnNo");
        ASSERT_TRUE(yes && no);
        // Comparing addresses shows that the dialog holds this nested button, not merely some
        // object with the same name.
        EXPECT_EQ(dialog->btnYes.get(), &yes->gameObject());
        EXPECT_EQ(yes->gameObject().getComponent<eng::UIImage>()->enabled(), boxes > 0) << "yes shows only with boxes";
        EXPECT_EQ(yes->gameObject().getComponentInChildren<eng::Text>(true)->enabled(), boxes > 0);
        EXPECT_TRUE(no->gameObject().getComponent<eng::UIImage>()->enabled()) << "no always shows";
        EXPECT_EQ(dialog->txt_title->text, boxes > 0 ? "askSupport" : "NoSupport");

        (boxes > 0 ? yes : no)->gameObject().getComponent<eng::Button>()->press();
        // The press goes through the Button component, so the prefab's wiring is covered too. With
        // 2 boxes yes is pressed, leaving 1 box and 2100 coins; with 0 boxes no is pressed,
        // leaving 0 and 100.
        EXPECT_EQ(d.nSuperBox, boxes > 0 ? boxes - 1 : 0);
        EXPECT_EQ(d.coin, boxes > 0 ? 2100 : 100);
        EXPECT_FALSE(dialog->gameObject().activeSelf());
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    }
}

}  // namespace
