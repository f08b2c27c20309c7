// The terms gate of the real "Boot" scene (through the bundles and "init" to the title) and the
// language menu of the real title screen.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app/Application.h"
#include "game/shell/LangugeItemSlot.h"
#include "game/shell/SettingManager.h"
#include "game/shell/TermsAndConditionsManager.h"
#include "tests/game/shell/ShellTestSupport.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// Searches the roots of all loaded scenes and returns the first match, or null when no root has
// that path. It must find the panel while inactive too, since a test reads activeSelf() after the
// panel has closed.
eng::GameObject* panel() {
    for (eng::GameObject* root : eng::SceneManager::rootObjects())
        if (eng::Transform* t = root->transform().find("TermsAndConditions/ThoaThuanNguoiDung")) return &t->gameObject();
    return nullptr;
}
// Needs the panel to be present, as the result of panel() is dereferenced unchecked. A missing
// child or a child without a Button gives null, and the tests press the result directly.
eng::Button* button(const char* name) {
    eng::Transform* t = panel()->transform().find(std::string("Panel/") + name);
    return t ? t->gameObject().getComponent<eng::Button>() : nullptr;
}

}  // namespace

TEST_F(ShellTest, GateShowsUntilAcceptedAndTheStoredValueDecides) {
    struct Case { const char* what; int stored; bool shown; };  // stored -1: absent
    // Only a stored 1 lets the gate pass. The 2 row rules out a test for "not zero", and the
    // absent row must behave like 0.
    const Case cases[] = {{"absent", -1, true}, {"0", 0, true}, {"1", 1, false}, {"2", 2, true}};
    for (const Case& c : cases) {
        resetAll();
        // Removes what the previous round stored, so that the "absent" case really has no key and
        // each later round sees just its own value.
        eng::SettingsStore::get().deleteAll();
        if (c.stored >= 0) eng::SettingsStore::get().setInt("hasReadAgreement", c.stored);
        ASSERT_TRUE(eng::SceneManager::loadSceneNow("Boot")) << c.what;
        frames(3);
        if (c.shown) {
            ASSERT_NE(panel(), nullptr) << c.what;
            EXPECT_TRUE(panel()->activeSelf()) << c.what;
            EXPECT_EQ(eng::SceneManager::activeSceneName(), "Boot") << c.what;
        } else {
            // The accepted path goes through other scenes before the title, so it waits for the
            // scene's name instead of a fixed number of frames.
            EXPECT_TRUE(framesUntil([] { return eng::SceneManager::activeSceneName() == "MainMenu"; })) << c.what;
        }
    }
}

TEST_F(ShellTest, AcceptingSavesAtOnceAndLoadsTheTitleThroughTheLoader) {
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("Boot"));
    frames(2);
    // The manager sits on the panel's parent, the TermsAndConditions object, so it stays reachable
    // when the panel itself is switched off.
    auto* gate = panel()->transform().parent()->gameObject().getComponent<TermsAndConditionsManager>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->text->text, "<color=black>See</color> Terms and Conditions");
    int raised = 0;
    gate->hasReadAgreementEvent.addListener([&] { ++raised; });

    // The link opens as a web page through the desktop's opener (a script here that writes it down).
    fs::path dir = basekeep_test::makeTempDir("opener");
    // The script writes to "tmp" and then renames it to url.txt. The wait below looks only for the
    // file's existence, and the rename keeps it from seeing a half-written address.
    fs::path script = dir / "opener.sh", out = dir / "url.txt";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir / "tmp").string() << "\" && mv \""
                          << (dir / "tmp").string() << "\" \"" << out.string() << "\"\n";
    // The opener is run as a program, so the script needs the execute permission before the button
    // is pressed.
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("BASEKEEP_URL_OPENER", script.c_str(), 1);
    button("buttonSee")->press();
    // The opener's file may appear after press() returns, so this polls up to 500 times at 10 ms,
    // about five seconds. On a timeout the loop just ends and the comparison below decides.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::unsetenv("BASEKEEP_URL_OPENER");
    std::stringstream url;
    url << std::ifstream(out).rdbuf();
    EXPECT_EQ(url.str(), gate->link);

    button("buttonAccept")->press();
    // Counts exactly one event for one press; the listener was added before the button was used,
    // so none could be missed.
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(panel()->activeSelf());
    // Saved at once: what a killed process leaves on disk already holds it.
    eng::SettingsStore::reload();
    EXPECT_EQ(eng::SettingsStore::get().getInt("hasReadAgreement"), 1);

    ASSERT_TRUE(framesUntil([] { return eng::SceneManager::activeSceneName() == "MainMenu"; }));
    // Gives the objects that go with the old scene time to disappear before the checks on what
    // survived.
    frames(2);
    EXPECT_NE(find("StudioManager"), nullptr) << "the app manager survives";
    EXPECT_NE(find("SceneLoadManager"), nullptr) << "the first loader survives";
    EXPECT_EQ(find("LoadingBar"), nullptr) << "the bar goes with init";
    EXPECT_EQ(eng::Time::targetFrameRate(), 30);
}

TEST_F(ShellTest, DecliningQuitsAndStoresNothingAndResetAsksAgain) {
    // Puts a saved value in the store first, so the restart below has real contents to read and
    // the missing key is not merely the result of an empty store.
    eng::SettingsStore::get().setString("language", "English");
    eng::SettingsStore::get().save();
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("Boot"));
    frames(2);
    button("buttonClose")->press();
    // Quitting is only a request flag here, so the test process runs on and can look at the store.
    EXPECT_TRUE(eng::Engine::quitRequested());
    restartStores();
    EXPECT_FALSE(eng::SettingsStore::get().hasKey("hasReadAgreement"));

    // Accepted, then Reset (saved at once): the next start shows the panel again.
    resetAll();
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("Boot"));
    frames(2);
    button("buttonAccept")->press();
    auto* gate = panel()->transform().parent()->gameObject().getComponent<TermsAndConditionsManager>();
    // Reset() stores 0 rather than removing the key.
    gate->Reset();
    restartStores();
    // The default of -1 tells a stored 0 from an absent key; with a default of 0 both would pass.
    EXPECT_EQ(eng::SettingsStore::get().getInt("hasReadAgreement", -1), 0);
    resetAll();
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("Boot"));
    frames(3);
    EXPECT_TRUE(panel()->activeSelf());
}

TEST_F(ShellTest, LanguageMenuOnTheTitleMakesOneButtonPerSlotAndKeepsTheChoice) {
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("MainMenu"));
    frames(2);
    eng::GameObject* menu = find("LanguageMenu");
    ASSERT_NE(menu, nullptr);
    eng::Transform* content = menu->transform().find("Content");
    // Exactly two children, so no extra template entry may remain under Content. It is an ASSERT
    // because getChild(0) and getChild(1) are dereferenced below.
    ASSERT_EQ(content->childCount(), 2);
    struct Want { const char* title; const char* icon; };
    // The order matters: row i is compared with child i, and the press further down relies on
    // child 1 being Vietnamese.
    const Want want[] = {{"English", "ui/flag_en"}, {"Tiếng Việt", "ui/flag_vi"}};
    for (int i = 0; i < 2; ++i) {
        auto* slot = content->getChild(i)->gameObject().getComponent<LangugeItemSlot>();
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->gameObject().activeSelf());
        EXPECT_EQ(slot->text->text, want[i].title);
        EXPECT_EQ(slot->sprite->sprite, want[i].icon);
    }
    EXPECT_EQ(eng::LocalizationService::get().currentLanguage(), "English");
    eng::GameObject* reset = find("btnResetTutorial");
    ASSERT_NE(reset, nullptr);
    // The label is fetched once, before the language changes, so the later check proves that this
    // same component is updated in place without reloading the scene.
    auto* resetLabel = reset->transform().find("Text")->gameObject().getComponent<eng::Text>();
    EXPECT_EQ(resetLabel->text, "Reset tutorial\n(also clears\nname and avatar)");
    content->getChild(1)->gameObject().getComponent<eng::Button>()->press();
    EXPECT_TRUE(eng::Log::contains("CurrentLanguageCode:vi"));
    EXPECT_EQ(eng::LocalizationService::get().currentLanguage(), "Vietnamese");
    EXPECT_EQ(resetLabel->text, "Đặt lại\nhướng dẫn\n(xoá cả tên và\nảnh đại diện)") << "the tutorial Reset follows the language";

    // An unknown code is logged and the language stays.
    SettingManager::chooseLanguage("fr");
    EXPECT_TRUE(eng::Log::containsPart("unknown language \"fr\""));
    // Still "vi" from the press above: a refused code neither clears the choice nor falls back to
    // English.
    EXPECT_EQ(eng::LocalizationService::get().currentLanguageCode(), "vi");

    // After the restart the language can no longer come from the earlier objects' memory, so the
    // choice must have been saved when the button was pressed. The translated word shows that the
    // text table follows it too.
    restartStores();
    EXPECT_EQ(eng::LocalizationService::get().currentLanguage(), "Vietnamese");
    EXPECT_EQ(eng::LocalizationService::get().translate("See"), "Xem");
}
