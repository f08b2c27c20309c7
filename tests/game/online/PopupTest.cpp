// Popups: kinds shown at once and notices paced by the queue, closing by game time (so not while
// paused), the queue's bound and thread safety, one manager across scenes, and the real prefab.
#include <thread>

#include "engine/data/SceneManager.h"
#include "tests/game/online/OnlineTestSupport.h"

using namespace onlinetest;

namespace {

// Exercises PopupManager on a frame clock of 0.1 s steps, where kind k uses popups[k - 1]. Kind 2
// is a notice: it enters a queue that frames drain at a fixed pace, while kinds 1 and 3 open
// inside the ShowPopup call. Closing is measured in game time, so tests advance it with frames()
// and compare against the engine's clock. The queue also takes calls from other threads and holds
// its notices until a manager exists.
class PopupTest : public OnlineTest {};

}  // namespace

TEST_F(PopupTest, NoticesArePacedAndCloseByThemselves) {
    PopupManager& m = popupManager();
    frames(30);  // the queue has been idle for 3 s
    for (int i = 1; i <= 3; ++i) PopupManager::ShowPopup(2, "Error", "n" + std::to_string(i), "OK", true);
    EXPECT_FALSE(open(m, 2));  // nothing is shown inside the call

    std::vector<std::pair<std::string, float>> shown;  // content, game time when first seen
    std::string last;
    // 80 frames are 8 s, enough for three notices a little over 2 s apart, the first of which
    // opens on the first frame.
    for (int f = 0; f < 80; ++f) {
        frames(1);
        if (open(m, 2) && window(m, 2).content->text != last) {
            last = window(m, 2).content->text;
            shown.emplace_back(last, eng::Time::time());
        }
        // Frame 12 is the thirteenth step, at 4.3 s. The first notice opened at 3.1 s, so it has
        // had 1.2 s and must be closed, with the second not yet due.
        if (shown.size() == 1 && f == 12) {
            EXPECT_FALSE(open(m, 2)) << "a notice closes after 1 s";
        }
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "n1");
    EXPECT_EQ(shown[1].first, "n2");
    EXPECT_EQ(shown[2].first, "n3");
    EXPECT_NEAR(shown[0].second, 3.1f, 0.01f);  // at the next frame step
    for (int i = 1; i < 3; ++i) {
        float gap = shown[static_cast<std::size_t>(i)].second - shown[static_cast<std::size_t>(i - 1)].second;
        // Notices keep more than 2 s between them, and the upper bound leaves room for rounding up
        // to the next 0.1 s frame.
        EXPECT_GT(gap, 2.0f);
        EXPECT_LT(gap, 2.21f);
    }
    EXPECT_EQ(window(m, 2).title->text, "Error");
    EXPECT_EQ(window(m, 2).btnLabal->text, "OK");
    EXPECT_EQ(PopupManager::queuedCount(), 0u);
}

TEST_F(PopupTest, ImmediateKindsAndUnknownKinds) {
    PopupManager& m = popupManager();
    frames(30);
    PopupManager::ShowPopup(2, "", "notice", "", true);
    frames(1);
    PopupManager::ShowPopup(1, "Error", "first", "", true);
    frames(5);
    PopupManager::ShowPopup(1, "Error", "second", "", true);  // replaces the texts, re-arms the timer
    EXPECT_TRUE(open(m, 1));
    EXPECT_TRUE(open(m, 2)) << "an error and a notice show side by side";
    EXPECT_EQ(window(m, 1).content->text, "second");
    // The clock stands at 3.6 s here, so the window closes at 4.6 s. The first call alone would
    // have closed it at 4.1 s, and the checks at 4.4 s and 4.7 s tell the two apart.
    EXPECT_NEAR(window(m, 1).closeTime(), eng::Time::time() + 1.0f, 1e-4f);
    frames(8);
    EXPECT_TRUE(open(m, 1));  // 0.8 s after the second call
    frames(3);
    EXPECT_FALSE(open(m, 1));

    // Kinds outside 1 to 4 are dropped without a queue entry, a window or a warning.
    for (int kind : {0, 5, -1}) PopupManager::ShowPopup(kind, "t", "c", "b", true);
    frames(30);
    EXPECT_EQ(PopupManager::queuedCount(), 0u);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(open(m, k));
    EXPECT_TRUE(eng::Log::linesAtLeast(eng::LogLevel::Warning).empty());

    // The last argument turns off closing by itself: the window is still open after 5 s and goes
    // away by Close().
    PopupManager::ShowPopup(3, "", "no auto close", "", false);
    frames(50);
    EXPECT_TRUE(open(m, 3));
    window(m, 3).Close();
    EXPECT_FALSE(open(m, 3));
}

TEST_F(PopupTest, PausedClockShowsOneNoticeAndKeepsItOpen) {
    PopupManager& m = popupManager();
    frames(30);
    eng::Time::setTimeScale(0);
    PopupManager::ShowPopup(2, "", "a", "", true);
    PopupManager::ShowPopup(2, "", "b", "", true);
    // Frames still run at time scale 0, but game time stands still. The first notice may show
    // because the queue was idle beforehand, while the second waits for a gap that does not pass.
    frames(50);
    EXPECT_TRUE(open(m, 2));
    EXPECT_EQ(window(m, 2).content->text, "a");
    EXPECT_EQ(PopupManager::queuedCount(), 1u);
    eng::Time::setTimeScale(1);
    // 2.2 s of running time covers the pacing gap, so the second notice takes the window over.
    frames(22);
    EXPECT_EQ(window(m, 2).content->text, "b");
}

TEST_F(PopupTest, ServerTextsShowPlainAndBounded) {
    PopupManager& m = popupManager();
    // The literal is split before "abc" because a hex escape takes in as many hex digits as
    // follow, and a, b and c are hex digits. The bytes around it are a right-to-left override, an
    // escape character and a zero-width space.
    std::string hostile = "<color=red>x</color>\n\xe2\x80\xae" "abc\x1b[2J\xe2\x80\x8b";
    hostile += std::string(300, 'z');
    PopupManager::ShowPopup(1, "Error", hostile, "OK", true);
    const eng::Text& t = *window(m, 1).content;
    EXPECT_FALSE(t.richText);
    // The tag stays as 20 plain characters, the line feed becomes one blank, and the invisible
    // characters vanish, leaving "abc" and "[2J". With four of the z's that makes 31.
    EXPECT_EQ(t.text.substr(0, 31), "<color=red>x</color> abc[2Jzzzz");
    EXPECT_EQ(t.text.size(), 200u);
}

TEST_F(PopupTest, QueueIsBoundedAndSafeFromOtherThreads) {
    std::vector<std::thread> threads;
    // Four threads with 50 notices each make 200 calls, and no manager exists yet to take one out
    // of the queue.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) PopupManager::ShowPopup(2, "", std::to_string(t * 100 + i), "", true);
        });
    // The counts are final only once the threads have ended.
    for (auto& th : threads) th.join();
    EXPECT_EQ(PopupManager::queuedCount(), PopupManager::kMaxQueued);
    // 200 calls less 180 dropped leave 20 in the queue, which is its bound.
    EXPECT_EQ(PopupManager::droppedCount(), 180u);
    EXPECT_TRUE(eng::Log::containsPart("(180 dropped so far)"));

    // Notices wait for a manager: one made later shows them.
    PopupManager& m = popupManager();
    frames(2);
    EXPECT_TRUE(open(m, 2));
    EXPECT_EQ(PopupManager::queuedCount(), PopupManager::kMaxQueued - 1);
}

TEST_F(PopupTest, MissingManagerOrWindowIsLoggedOnce) {
    PopupManager::ShowPopup(1, "Error", "x", "", true);
    PopupManager::ShowPopup(1, "Error", "y", "", true);
    EXPECT_EQ(eng::Log::count("PopupManager: no popup manager in the scene; a popup was not shown"), 1u);
    PopupManager& m = popupManager();
    // Index 2 is the window for kind 3. Two calls without it must leave one log line, so a
    // repeating caller cannot flood the log.
    m.popups[2] = nullptr;
    PopupManager::ShowPopup(3, "", "x", "", true);
    PopupManager::ShowPopup(3, "", "x", "", true);
    EXPECT_EQ(eng::Log::count("PopupManager: no window for popups of kind 3; not shown"), 1u);
}

TEST_F(PopupTest, OneManagerSurvivesSceneLoads) {
    PopupManager& first = popupManager();
    EXPECT_EQ(PopupManager::instance.get(), &first);
    EXPECT_EQ(first.gameObject().sceneName(), "DontDestroyOnLoad");
    PopupManager& second = popupManager();  // the prefab again in a later scene
    EXPECT_EQ(PopupManager::instance.get(), &first);
    // The reference named second is dead after the next frame, so a Ref is taken first. It turns
    // false once the object is destroyed.
    eng::Ref<eng::GameObject> secondObject = &second.gameObject();
    frames(1);
    EXPECT_FALSE(secondObject) << "a later copy removes itself";
    PopupManager::ShowPopup(1, "Error", "x", "", true);
    EXPECT_TRUE(open(first, 1));
}

TEST_F(PopupTest, ThePrefabHoldsFourWindowsWithTheirTexts) {
    eng::GameObject* root = eng::SceneManager::instantiatePrefab("prefabs/online/PopupManager.json");
    ASSERT_NE(root, nullptr);
    auto* m = root->getComponentInChildren<PopupManager>(true);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->popups.size(), 4u);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        Popup& w = window(*m, k);
        EXPECT_TRUE(w.content);
        EXPECT_TRUE(w.title);
        EXPECT_TRUE(w.btnLabal);
        EXPECT_FALSE(w.gameObject().activeSelf());
    }
    PopupManager::ShowPopup(1, "Error", "Message is empty", "", true);
    // No frame has run since the call, so kind 1 must open at once on the real prefab too.
    EXPECT_TRUE(open(*m, 1));
    EXPECT_EQ(window(*m, 1).content->text, "Message is empty");
}
