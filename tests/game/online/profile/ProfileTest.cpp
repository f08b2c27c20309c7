// The profile editor, its slots, the badge and the name entry on the real prefabs
// (prefabs/online/Profile.json with the popups of prefabs/online/PopupManager.json).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "engine/data/SceneManager.h"
#include "engine/data/SettingsAsset.h"
#include "game/online/popup/Popup.h"
#include "game/online/popup/PopupManager.h"
#include "game/online/profile/CharacterNameUI.h"
#include "game/online/profile/UIAvatar.h"
#include "game/online/profile/UIAvatarSlot.h"
#include "game/online/profile/UIUserinfo_Small.h"
#include "game/online/score/ScoreManager.h"
#include "tests/game/online/score/ScoreTestSupport.h"

namespace scoretest {
namespace {

// Drives the profile editor, its avatar slots, the small badge and the name entry on the real
// prefabs, with the settings store as their common state. The editor works on its own copy of name
// and picture, and the store changes on Save, which also raises the events that bring the badge up
// to date. Refused names surface as the kind-1 popup, read through popupText(). Slots follow the
// editor's picture list and ring frame by frame, so tests call frame() before looking at them.
class ProfileTest : public ScoreTest {
protected:
    void SetUp() override {
        ScoreTest::SetUp();
        load();
    }
    // Kept apart from SetUp because the second-process test builds the scene again after switching
    // the store. The ASSERT macros return from this method and not from the test.
    void load() {
        popups_ = eng::SceneManager::instantiatePrefab("prefabs/online/PopupManager.json", nullptr);
        ASSERT_TRUE(popups_);
        eng::GameObject& canvas = eng::createUiObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        root_ = eng::SceneManager::instantiatePrefab("prefabs/online/Profile.json", &canvas.transform());
        ASSERT_TRUE(root_);
        frame();
        editor_ = root_->transform().find("AvatarEditor")->gameObject().getComponent<UIAvatar>();
        badge_ = root_->transform().find("Badge")->gameObject().getComponent<UIUserinfo_Small>();
        ASSERT_TRUE(editor_ && badge_);
    }
    static void frame() { eng::Engine::runFrame(1.0f / 60.0f); }
    eng::Transform& slots() { return *editor_->content; }
    UIAvatarSlot& slot(int i) { return *slots().getChild(i)->gameObject().getComponent<UIAvatarSlot>(); }
    // Returns the ringed slot when exactly one ring is shown, and -2 for none or several. With
    // rings on slots 2 and 5 it gives -2, so comparing with an index also checks that the ring is
    // unique.
    int ringed() {
        int found = -1, count = 0;
        for (int i = 0; i < slots().childCount(); ++i)
            if (slot(i).forcused->activeSelf()) found = i, ++count;
        return count == 1 ? found : -2;
    }
    // The editor listens for this hub event, so it can be opened without the badge. The frame
    // afterwards lets the slots and the ring catch up.
    void open() {
        eng::EventHub::get().raise("ShowCharacterInfo");
        frame();
    }
    // The shown kind-1 popup's text (empty when none is shown).
    std::string popupText() {
        auto* p = popups_->transform().find("Popup1");
        if (!p || !p->gameObject().activeInHierarchy()) return "";
        return p->gameObject().getComponent<Popup>()->content->text;
    }
    // Hides the window left over from an earlier refusal, so popupText() cannot report an old
    // message for a new case.
    void closePopup() {
        if (auto* p = popups_->transform().find("Popup1")) p->gameObject().setActive(false);
    }
    static eng::SettingsStore& store() { return eng::SettingsStore::get(); }

    eng::GameObject* popups_ = nullptr;
    eng::GameObject* root_ = nullptr;
    UIAvatar* editor_ = nullptr;
    UIUserinfo_Small* badge_ = nullptr;
};

TEST_F(ProfileTest, FirstSaveWithoutAProfileAndTheBadge) {
    EXPECT_EQ(badge_->image->sprite, "ui/online/badge_empty") << "a placeholder until a profile exists";
    EXPECT_EQ(badge_->text->text, "Profile");
    EXPECT_FALSE(editor_->panel->activeSelf());

    // The badge's click opens the editor.
    badge_->button->press();
    frame();
    EXPECT_TRUE(editor_->panel->activeSelf());
    EXPECT_EQ(slots().childCount(), 8);
    EXPECT_EQ(ringed(), 0);
    EXPECT_EQ(editor_->avatarImage->sprite, "ui/online/avatar0");
    EXPECT_EQ(editor_->NameInputField->text(), "Lucky star");

    // One list records the editor's own event and the other the hub event. Both must carry the
    // same single pair of name and index.
    std::vector<std::pair<std::string, std::int32_t>> okCalls, hubSaves;
    editor_->onOKClick.addListener([&](std::string n, std::int32_t i) { okCalls.emplace_back(n, i); });
    eng::EventHub::get().addListener("OnAvatarSave", [&](const std::string& n, std::int32_t i) { hubSaves.emplace_back(n, i); });

    // A click changes the picture at once, the ring at the next frame; the store only on save.
    slot(3).button->press();
    EXPECT_EQ(editor_->avatarImage->sprite, "ui/online/avatar3");
    EXPECT_EQ(ringed(), 0);
    frame();
    EXPECT_EQ(ringed(), 3);
    EXPECT_FALSE(store().hasKey("avatarIndex"));

    editor_->Save();
    EXPECT_EQ(store().getString("playerName"), "Lucky star");
    // The default of -1 differs from a valid index, so a missing key cannot pass for a stored one.
    EXPECT_EQ(store().getInt("avatarIndex", -1), 3);
    EXPECT_FALSE(editor_->panel->activeSelf());
    ASSERT_EQ(okCalls.size(), 1u);
    EXPECT_EQ(okCalls[0], std::make_pair(std::string("Lucky star"), 3));
    EXPECT_EQ(hubSaves, okCalls);
    // Nothing here refreshes the badge by hand: it has to follow from Save alone.
    EXPECT_EQ(badge_->image->sprite, "ui/online/avatar3");
    EXPECT_EQ(badge_->text->text, "Lucky star");
}

TEST_F(ProfileTest, NamesAreCheckedBeforeTheyAreStored) {
    // Blanks alone count as an empty name, yet blanks around a name are stored as typed. Of an
    // escape sequence just the control byte goes, so its "[31m" remains. The decomposed entry
    // spells its vowel as u plus a combining dot below, two code points that the word check must
    // treat like the single composed letter.
    struct Case {
        const char* what;
        std::string typed;
        std::string stored;  // empty: refused
        std::string popup;
    } cases[] = {
        {"blanks only", "   ", "", "Name is empty"},
        {"control characters only", "\x01\x02", "", "Name is empty"},
        {"surrounding blanks kept", "  Mai  ", "  Mai  ", ""},
        {"control characters removed", "Ma\x1b[31mi", "Ma[31mi", ""},
        {"cut to 24 characters", std::string(30, 'x'), std::string(24, 'x'), ""},
        {"English bad word", "big SHIT", "", "Tên có chứa từ không phù hợp"},
        {"Vietnamese bad word, decomposed (NFD)", "\xC4\x91u\xCC\xA3 ok", "", "Tên có chứa từ không phù hợp"},
        {"Vietnamese name", "Trần Thị Ánh", "Trần Thị Ánh", ""},
    };
    for (const Case& c : cases) {
        // An empty store at the start of a case makes hasKey tell whether this very Save wrote
        // something.
        store().deleteAll();
        closePopup();
        open();
        editor_->NameInputField->setText(c.typed);
        editor_->Save();
        EXPECT_EQ(popupText(), c.popup) << c.what;
        if (c.stored.empty()) {
            EXPECT_FALSE(store().hasKey("playerName")) << c.what;
            // After a refusal the editor stays open, so the player can correct the name.
            EXPECT_TRUE(editor_->panel->activeSelf()) << c.what << ": the editor stays open";
        } else {
            EXPECT_EQ(store().getString("playerName"), c.stored) << c.what;
        }
    }
}

TEST_F(ProfileTest, StoredProfileAndIndexesOutsideTheList) {
    // An index may be stored as a number or as a text, and asText selects which. Values outside
    // the eight pictures show picture 0, as do texts that are no number or exceed 32 bits: " 3"
    // gives 3, while "2147483648" is one above the largest 32-bit value and gives 0.
    struct Case {
        const char* what;
        bool asText;
        std::int32_t index;
        std::string text;
        int shown;
    } cases[] = {
        {"3", false, 3, "", 3},          {"-1", false, -1, "", 0},       {"99", false, 99, "", 0},
        {"text \" 3\"", true, 0, " 3", 3}, {"text \"abc\"", true, 0, "abc", 0},
        {"text \"2147483648\"", true, 0, "2147483648", 0},
    };
    for (const Case& c : cases) {
        // Writing the same key replaces the value of the previous case, including its type, so the
        // store needs no clearing between cases.
        store().setString("playerName", "Lan");
        if (c.asText)
            store().setString("avatarIndex", c.text);
        else
            store().setInt("avatarIndex", c.index);
        editor_->gameObject().setActive(false);
        editor_->gameObject().setActive(true);  // enabled again: shows the stored profile
        open();
        EXPECT_EQ(editor_->select, c.shown) << c.what;
        EXPECT_EQ(ringed(), c.shown) << c.what;
        EXPECT_EQ(editor_->avatarImage->sprite, "ui/online/avatar" + std::to_string(c.shown)) << c.what;
        EXPECT_EQ(editor_->NameInputField->text(), "Lan");
        // The test changed the store directly, without the event that Save raises, so the badge
        // has to be told to read it again.
        badge_->refreshAvatar();
        EXPECT_EQ(badge_->image->sprite, "ui/online/avatar" + std::to_string(c.shown)) << c.what;
    }
    // Saving without a click keeps the stored index.
    store().setInt("avatarIndex", 3);
    // Reads the stored profile back into the editor. Had it kept the 0 from the last case above,
    // Save would overwrite the 3.
    editor_->GameManagerInit();
    editor_->Save();
    EXPECT_EQ(store().getInt("avatarIndex", -1), 3);

    // An empty list: no slots and no picture change, nothing breaks.
    editor_->SpritesOject = SpriteSettings::of({});
    editor_->gameObject().setActive(false);
    editor_->gameObject().setActive(true);
    open();
    frame();
    EXPECT_EQ(slots().childCount(), 0);
    // With no pictures there is no valid index, and the selection rests at 0 instead of keeping
    // its earlier 3.
    EXPECT_EQ(editor_->select, 0);

    // Delete removes both keys; the badge stays as it is.
    editor_->Delete();
    EXPECT_FALSE(store().hasKey("playerName"));
    EXPECT_FALSE(store().hasKey("avatarIndex"));
    EXPECT_TRUE(badge_->panel->activeSelf());
}

TEST_F(ProfileTest, SlotCountFollowsTheListAndSlotsKeepTheirListener) {
    // Shrinks the list from eight pictures to five, so three slots have to go.
    editor_->Sprites = {"a", "b", "c", "d", "e"};
    frame();
    frame();  // the extra slots go at the end of the first frame
    EXPECT_EQ(slots().childCount(), 5);
    // Taken after the slots have settled. If a slot added its listener again on a later frame,
    // this count would grow and one click would select several times.
    auto listenerCount = slot(2).button->onClick.listenerCount();
    const UIAvatar* bound = slot(2).boundEditor;
    frame();
    EXPECT_EQ(slot(2).boundEditor, bound);
    EXPECT_EQ(slot(2).button->onClick.listenerCount(), listenerCount);
    EXPECT_EQ(slot(4).avatar->sprite, "e");

    // A slot's own hub event, its label and toggle.
    std::vector<std::int32_t> got;
    eng::EventHub::get().addListener("pick", [&](std::int32_t i) { got.push_back(i); });
    slot(4).eventName = "pick";
    slot(4).index = 4;
    // The slot sends its index under the event name it carries, so 4 arrives at the listener
    // registered for "pick".
    slot(4).SendEventIndex();
    EXPECT_EQ(got, std::vector<std::int32_t>{4});
    EXPECT_TRUE(logged("pick:4"));
    slot(4).SetLabel("no label: nothing happens");
}

TEST_F(ProfileTest, NameEntryForTheTableRunsTheSameChecks) {
    eng::GameObject& g = eng::createUiObject("NameEntry");
    auto* input = eng::createUiObject("Input", &g.transform()).addComponent<eng::InputField>();
    auto* entry = g.addComponent<CharacterNameUI>();
    entry->NameInputField = input;
    eng::GameObject& m = eng::GameObject::create("ScoreManager");
    auto* manager = m.addComponent<ScoreManager>();
    manager->score = 40;
    // Wires the event by method name, with the event's own argument passed on, so the accepted
    // name reaches the score table's GetCharacterName.
    eng::CallEntry call;
    call.target = manager;
    call.method = "GetCharacterName";
    call.dynamicArg = true;
    entry->onOKClick.addEntry(call);
    // Switching off and on runs the enable step again now that the input field is assigned, and
    // that step sets the limit of 24 characters.
    g.setActive(false);
    g.setActive(true);
    EXPECT_EQ(input->characterLimit, 24);

    // Stored beforehand to show that saving a name here leaves the picture alone: it is still 5 at
    // the end.
    store().setInt("avatarIndex", 5);
    input->setText("  ");
    entry->btnOKClick();
    EXPECT_EQ(popupText(), "Name is empty");
    EXPECT_FALSE(store().hasKey("playerName"));
    // Unlike the editor, this entry closes even when the name is refused, so it is activated again
    // before the second try.
    EXPECT_FALSE(g.activeSelf());

    closePopup();
    g.setActive(true);
    input->setText("Hoa\x07");
    entry->btnOKClick();
    // The member keeps the text as typed, with its control character, while the store gets the
    // cleaned name.
    EXPECT_EQ(entry->nameInput, "Hoa\x07");
    EXPECT_EQ(store().getString("playerName"), "Hoa");
    EXPECT_EQ(store().getInt("avatarIndex", -1), 5);
    // Two clicks but one row: the refused name must not have reached the table.
    ASSERT_EQ(manager->highScore.size(), 1u);
    EXPECT_EQ(manager->highScore[0].score, 40);
}

// A saved profile is read by a new process on the same data folder.
TEST_F(ProfileTest, SavedProfileSurvivesTheProcess) {
    // This test runs in two processes. The variable is set for the second one, which takes this
    // branch and checks what the first one saved.
    if (const char* dir = std::getenv("BASEKEEP_PROFILE_SECOND_RUN")) {
        // SetUp built the scene on this process's own store. The store is pointed at the first
        // process's folder before load() builds a new scene, because the badge reads its values
        // from there.
        eng::SettingsStore::resetForTests(dir);
        root_->transform().find("Badge")->gameObject().setActive(false);
        eng::destroyImmediate(root_);
        load();
        EXPECT_EQ(badge_->text->text, "Quân");
        EXPECT_EQ(badge_->image->sprite, "ui/online/avatar6");
        // Without this return the second process would go on to start a third.
        return;
    }
    open();
    editor_->NameInputField->setText("Quân");
    editor_->selectSlot(6);
    editor_->Save();
    // The filter limits the second process to this one test, and the variable hands it the data
    // folder. The profile must be saved before this point.
    std::string cmd = std::string("BASEKEEP_PROFILE_SECOND_RUN='") + dataDir_.string() + "' '" + BASEKEEP_TEST_EXE +
                      "' --gtest_filter=ProfileTest.SavedProfileSurvivesTheProcess >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so a run ended by a signal must fail
    // here first.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << "the second process read the profile";
}

}  // namespace
}  // namespace scoretest
