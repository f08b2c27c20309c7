// The return reminder on the notification stand-in's clock, the tutorial manager and its Say task,
// and the debug tools: the frame counter's arithmetic, the hidden console button, "debugOnly".
#include "engine/base/DebugTools.h"
#include "engine/graph/DialogueTreeController.h"
#include "engine/platform/DeveloperConsole.h"
#include "engine/platform/LocalNotifications.h"
#include "game/shell/QuanLyHuongDan.h"
#include "game/shell/TessaryNotifications.h"
#include "game/shell/TestAPIManager.h"
#include "game/shell/UIButtonDebug.h"
#include "game/shell/UIFPS.h"
#include "tests/game/shell/ShellTestSupport.h"

using namespace shelltest;

namespace {

// Drives the shell's components through frames, focus changes and button presses, then reads the
// outcome from recorded state: pending and delivered notifications, log lines, stored flags and
// label texts. The reminder tests run on a number that stands for the time, so a day passes by
// adding to it; a focus loss schedules, a return cancels, and a poll or a frame delivers. Most
// tests build on ShellTest for a fresh engine and stores, while the frame counter test resets the
// engine itself. Components get their data first and a frame afterwards, because their start-up
// reads it.
class ReminderTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        rec = eng::LocalNotifications::recording();
        ASSERT_NE(rec, nullptr);
        // The lambda reads clock through this at each call, so a test moves time just by adding to
        // clock. It is valid only while the fixture lives.
        rec->setClock([this] { return clock; });
    }
    TessaryNotifications& reminder(std::map<std::string, std::vector<std::string>> dialog) {
        auto& g = eng::GameObject::create("StudioManager");
        auto* r = g.addComponent<TessaryNotifications>();
        // The lines must be in place before the frame below: the reminder picks its language's
        // lines when it starts, not at the focus loss.
        r->dialog = std::move(dialog);
        frames(1);
        return *r;
    }
    static void focus(bool on) { eng::Engine::sendApplicationFocus(on); }
    double clock = 1000;
    eng::RecordingNotifications* rec = nullptr;
};

// In seconds, 86400, the unit of the test clock. A loss at clock 1000 is therefore due at 87400.
const double kDay = 24.0 * 60 * 60;

}  // namespace

TEST_F(ReminderTest, AFocusLossSchedulesOneReminderADayAheadAndAReturnCancelsIt) {
    reminder({{"English", {"one", "two", "three"}}, {"Vietnamese", {"một"}}});
    EXPECT_EQ(rec->initializations(), 1);

    focus(false);
    ASSERT_EQ(rec->pending().size(), 1u);
    const eng::LocalNotification& n = rec->pending()[0];
    EXPECT_EQ(n.title, "I miss you");
    EXPECT_EQ(n.smallIcon, "coin");
    EXPECT_EQ(n.largeIcon, "girl1");
    EXPECT_EQ(n.data, "Vostrel");
    EXPECT_DOUBLE_EQ(n.fireTime, clock + kDay);

    // The clock is now 87340, still 60 s short of the due time 87400, so this poll must leave the
    // reminder for the return to cancel.
    clock += kDay - 60;  // back a minute early
    eng::LocalNotifications::poll();
    focus(true);
    EXPECT_TRUE(rec->pending().empty());
    // Moves to 260140, far past 87400. A reminder that the return had failed to cancel would be
    // delivered by the next poll.
    clock += 2 * kDay;
    eng::LocalNotifications::poll();
    EXPECT_TRUE(rec->delivered().empty());

    // Away for a whole day: delivered once, to the log and the record.
    focus(false);
    // Lands exactly on the due time, so a reminder counts as due when the clock equals it, not
    // only when it is past.
    clock += kDay;
    frames(1);  // the stand-in delivers due ones at the start of a frame
    ASSERT_EQ(rec->delivered().size(), 1u);
    EXPECT_TRUE(eng::Log::containsPart("Notification: I miss you: "));
    focus(true);

    // Three losses use three different lines; the fourth draws again from all three.
    std::set<std::string> texts{rec->delivered()[0].text};
    // The set already holds the delivered text and the loop adds two more. Sets drop duplicates,
    // so it can equal all three lines only if none of them repeated.
    for (int i = 0; i < 2; ++i) {
        focus(false);
        texts.insert(rec->pending().back().text);
        focus(true);
    }
    EXPECT_EQ(texts, (std::set<std::string>{"one", "two", "three"}));
    focus(false);
    EXPECT_TRUE(texts.count(rec->pending().back().text));
}

TEST_F(ReminderTest, TheTitleFollowsTheLanguageButTheLinesStayThoseOfTheStartAndMissingLinesFallBack) {
    eng::LocalizationService::get().setCurrentLanguage("vi");
    reminder({{"English", {"come back"}}, {"Vietnamese", {"quay lại nhé"}}});
    // Switched after the start and before the loss: the title is looked up when the reminder is
    // scheduled, the lines were fixed earlier, so the two languages differ.
    eng::LocalizationService::get().setCurrentLanguage("en");
    focus(false);
    EXPECT_EQ(rec->pending().back().title, "I miss you");
    EXPECT_EQ(rec->pending().back().text, "quay lại nhé");

    // Vietnamese current but without lines: the first language that has some.
    resetAll();
    rec = eng::LocalNotifications::recording();
    rec->setClock([this] { return clock; });
    eng::LocalizationService::get().setCurrentLanguage("vi");
    // The Vietnamese entry exists but is empty. It still counts as a language, so the fallback has
    // to look at whether a list has lines, not at whether the key is there.
    auto& r = reminder({{"English", {"come back"}}, {"Vietnamese", {}}});
    EXPECT_EQ(r.languages, (std::vector<std::string>{"en", "vi"}));
    focus(false);
    EXPECT_EQ(rec->pending().back().title, "Nhớ bạn quá");
    EXPECT_EQ(rec->pending().back().text, "come back");

    // No lines at all: nothing is scheduled, one warning, no failure.
    resetAll();
    rec = eng::LocalNotifications::recording();
    reminder({});
    focus(false);
    focus(true);
    // A second loss, so that the count of one below also shows the warning is not repeated.
    focus(false);
    EXPECT_TRUE(rec->pending().empty());
    EXPECT_EQ(eng::Log::linesAtLeast(eng::LogLevel::Warning).size(), 1u);
}

TEST_F(ReminderTest, LoadDialogDataReadsTheLineFilesAndThePrefabHoldsThem) {
    auto& g = eng::GameObject::create("Tool");
    auto* r = g.addComponent<TessaryNotifications>();
    r->LoadDialogData();
    // No frame has run on this component, so the names are as loaded; the codes "en" and "vi"
    // appear on one that has started.
    EXPECT_EQ(r->languages, (std::vector<std::string>{"English", "Vietnamese"}));
    ASSERT_EQ(r->dialog.size(), 2u);
    EXPECT_FALSE(r->dialog["Vietnamese"].empty());
    // The app-manager prefab carries what the tool wrote from the same files.
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("Boot"));
    auto* onPrefab = find("StudioManager")->getComponent<TessaryNotifications>();
    EXPECT_EQ(onPrefab->dialog, r->dialog) << "run tools/load-dialog-data after changing assets/Lang";
}

TEST_F(ShellTest, TutorialResetClearsFlagsAndProfileSendEventReachesTheGraphAndSayReports) {
    // Reset with nothing stored writes nothing.
    auto& g = eng::GameObject::create("Tutorial");
    auto* tree = g.addComponent<eng::DialogueTreeController>();
    auto* m = g.addComponent<QuanLyHuongDan>();
    m->owner = tree;
    m->Reset();
    EXPECT_FALSE(std::filesystem::exists(dataDir_ / "save.json"));
    EXPECT_FALSE(std::filesystem::exists(dataDir_ / "settings.json"));

    eng::SaveFile::get().setBool("TUTQuillet", true);
    eng::SaveFile::get().setBool("TUTNhanThuong", true);
    eng::SettingsStore::get().setString("playerName", "An");
    eng::SettingsStore::get().setInt("avatarIndex", 3);
    eng::SettingsStore::get().setInt("levelPassed", 2);
    m->Reset();
    // Reads the stores from disk again, so a key that was saved and then removed only in memory
    // would come back here.
    restartStores();  // saved at once
    EXPECT_FALSE(eng::SaveFile::get().has("TUTQuillet"));
    EXPECT_FALSE(eng::SaveFile::get().has("TUTNhanThuong"));
    EXPECT_FALSE(eng::SettingsStore::get().hasKey("playerName"));
    EXPECT_FALSE(eng::SettingsStore::get().hasKey("avatarIndex"));

    // SendEvent: a message with a receiver required, answered by the graph owner.
    std::string error;
    // Each outcome of Say leads to a node that sets its own flag, so the branch taken can be read
    // from the save file.
    auto t = eng::DialogueTree::parse(R"J({"actors": [{"name": "Q"}], "nodes": [
        {"id": "a", "type": "action", "task": "Say", "args": {"actorName": "Q", "content": "hi"},
         "success": "ok", "failure": "fail"},
        {"id": "ok", "type": "setFlag", "flag": "sayOk"}, {"id": "fail", "type": "setFlag", "flag": "sayFailed"}]})J",
                                      "dialogue/T.json", &error);
    ASSERT_TRUE(t) << error;
    tree->setTree(*t);
    m->SendEvent("RestartGraph");
    EXPECT_TRUE(eng::SaveFile::get().getBool("sayFailed")) << "Say fails while a manager exists";
    EXPECT_EQ(m->saysHeard, 1);
    m->SendEvent("NoSuchMessage");
    EXPECT_TRUE(eng::Log::containsPart("NoSuchMessage"));

    // Destroyed at once rather than at the end of a frame, so instance is already empty on the
    // next line. The manager's own tree goes with it, hence the second controller.
    eng::destroyImmediate(&m->gameObject());
    EXPECT_FALSE(QuanLyHuongDan::instance);
    auto& h = eng::GameObject::create("Other");
    auto* other = h.addComponent<eng::DialogueTreeController>();
    other->setTree(*t);
    other->StartGraph();
    EXPECT_TRUE(eng::SaveFile::get().getBool("sayOk")) << "Say succeeds without a manager";
}

TEST(FrameCounter, AveragesCapsPausesAndTheCombinedLabel) {
    eng::Engine::reset();
    auto& g = eng::GameObject::create("FPS");
    auto* label = g.addComponent<eng::Text>();
    auto* c = g.addComponent<UIFPS>();
    c->UpdateInterval = 0.5f;
    c->Mode = UIFPS::Modes::MovingAverage;
    eng::Engine::runFrames(1);
    // A frame time of 1 s closes an interval each step; the rate is the time scale passed.
    struct Case { std::vector<float> rates; std::vector<int> averages; };
    // Running means: 60, then (60 + 30) / 2 = 45, then (60 + 30 + 45) / 3 = 45. The second case
    // gives 45.5, which must show as 46.
    for (const Case& k : {Case{{60, 30, 45}, {60, 45, 45}}, Case{{60, 31}, {60, 46}}}) {
        // Both must be cleared, or the first rate of this case would be averaged with those of the
        // one before.
        c->_average = c->_totalFrames = 0;
        for (std::size_t i = 0; i < k.rates.size(); ++i) {
            c->step(k.rates[i], 1);
            EXPECT_EQ(c->_average, k.averages[i]);
        }
        EXPECT_EQ(label->text, UIFPS::_stringsFrom00To300()[static_cast<std::size_t>(k.averages.back())]);
    }
    c->Mode = UIFPS::Modes::Instant;
    // Rates are clamped to 0 to 300, the range of the label table: 1000 shows the last entry, and
    // -5 below shows the first.
    c->step(1000, 1);
    EXPECT_EQ(label->text, "300");
    c->step(-5, 1);
    EXPECT_EQ(label->text, "00");

    // A pause: no time passes, the label keeps its text, and the interval it ends in reads 0.
    c->step(120, 1);
    EXPECT_EQ(label->text, "120");
    for (int i = 0; i < 5; ++i) c->step(0, 0);
    EXPECT_EQ(label->text, "120");
    // 0.6 s is longer than the 0.5 s interval, so this step closes the one the pause fell in; the
    // steps of zero length could not.
    c->step(1, 0.6f);
    EXPECT_EQ(label->text, "00");

    c->Mode = UIFPS::Modes::InstantAndMovingAverage;
    c->_average = 58;
    // With a million samples behind it, a rate of 7 moves the mean by about -51 / 1000000, which
    // rounds away, so 58 stays.
    c->_totalFrames = 1000000;
    c->step(7, 1);
    EXPECT_EQ(label->text, "07 / 58");
    EXPECT_EQ(UIFPS::_stringsFrom00To300()[5], "05");
    EXPECT_EQ(UIFPS::_stringsFrom00To300()[300], "300");
    eng::Engine::reset();
}

TEST_F(ShellTest, TheConsoleOpensOnTheEleventhQuickTapOnlyWithDebugToolsInTheRealPrefab) {
    for (bool debug : {false, true}) {
        resetAll();
        // Set before the scene loads, since debug objects are kept or left out during loading. The
        // true pass comes last on purpose: the rest of the test uses its scene.
        eng::DebugTools::setEnabled(debug);
        ASSERT_TRUE(eng::SceneManager::loadSceneNow("Boot"));
        frames(2);
        EXPECT_EQ(find("DebugTools") != nullptr, debug);
        EXPECT_EQ(find("FPS") != nullptr, debug);
    }
    eng::GameObject* button = find("ConsoleButton");
    ASSERT_NE(button, nullptr);
    auto* b = button->getComponent<eng::Button>();
    auto* taps = button->getComponent<UIButtonDebug>();
    auto* console = taps->debugObject.get();
    ASSERT_NE(console, nullptr);
    auto tapRun = [&](int n, int gapFrames) {
        for (int i = 0; i < n; ++i) {
            b->press();
            frames(gapFrames);
        }
    };
    frames(120);  // a first tap long after the start begins a run
    tapRun(10, 6);
    EXPECT_FALSE(console->gameObject().activeSelf()) << "ten quick taps do not open it";
    frames(70);  // more than 1 s: the 11th starts a new run
    // Had the run not restarted, this tap would be the eleventh and open the console. As the first
    // of a new run it needs ten more.
    tapRun(1, 6);
    EXPECT_FALSE(console->gameObject().activeSelf());
    tapRun(10, 6);
    EXPECT_TRUE(console->gameObject().activeSelf()) << "the eleventh of a quick run opens it";
    EXPECT_TRUE(console->isActive());
    // Opening sets the count back, so the next opening needs a full run again.
    EXPECT_EQ(taps->checkCount, 0);

    console->submit("help");
    EXPECT_TRUE(eng::Log::contains("> help"));
    EXPECT_TRUE(eng::Log::containsPart("commands: help, clear"));
    frames(1);
    EXPECT_NE(console->logText->text.find("> help"), std::string::npos);
    taps->returnToGame();
    EXPECT_FALSE(console->gameObject().activeSelf());

    auto* api = find("DebugTools")->getComponent<TestAPIManager>();
    EXPECT_EQ(TestAPIManager::instance.get(), api);
    api->ResetCoins();
    EXPECT_EQ(eng::SettingsStore::get().getInt("Coins"), 3000);
    // The switch is static and the loop left it on; later tests in the same process should find
    // the build's own value.
    eng::DebugTools::setEnabled(eng::DebugTools::builtWithDebugTools());
}

TEST_F(ShellTest, DebugOnlyMustBeAFlag) {
    auto r = eng::SceneManager::loadSceneFromJson(R"({"objects": [{"name": "A", "debugOnly": "yes"}]})", "T", "scenes/T.json");
    EXPECT_FALSE(r);
    // Text is not converted to a flag: the load fails, and the error names the file and the path
    // to the value. Only this part is matched, so the message may hold more around it.
    EXPECT_NE(r.error.find("scenes/T.json: /objects/0/debugOnly: expected true or false"), std::string::npos) << r.error;
}
