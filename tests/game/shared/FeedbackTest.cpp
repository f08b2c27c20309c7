// Feedback hub (registry, the instance rule across scenes, hub events, log lines) and the
// random-time effects.
#include <string>

#include "SharedTestSupport.h"
#include "engine/base/Random.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/fx/FxTypes.h"
#include "game/shared/FeedBackManager.h"
#include "game/shared/RandomTimeFeel.h"
#include "game/shared/RandomTimeRotate.h"

using namespace eng;
using sharedtest::advance;

namespace {

// Checks how feedback hubs register players by object name, which hub holds the static instance,
// how hub events reach the live hubs, and when the random-time effects act. The tests load scenes
// made by hubScene or build objects by hand, then run a zero-length frame so that the hubs start
// and fill their registries. After that they raise events or call a hub directly, and read the
// outcome from the players and the log. The instance, the event hub, the log and the clock are
// shared state, so SetUp resets the engine before it registers the fx types.
class FeedbackTest : public sharedtest::SharedTest {
protected:
    // The random-time test calls this again for each of its cases, so it has to work repeatedly
    // within one test.
    void SetUp() override {
        SharedTest::SetUp();
        registerFxTypes();
    }
};

// A scene with a hub whose players are its children of the given names (one long shake each).
std::string hubScene(bool persistent, std::initializer_list<const char*> players) {
    // Both lists grow in the same order, so the players array of the hub follows the order of its
    // child objects.
    std::string children, refs;
    for (const char* name : players) {
        // The comma goes in only when something precedes it, so an empty name list still gives a
        // valid empty array.
        children += std::string(children.empty() ? "" : ", ") + R"({"name": ")" + name +
                    R"(", "components": [{"type": "FeedbackPlayer", "steps": [{"kind": "ShakeTransform", "duration": 50}]}]})";
        // The path starts at the root object, so "Wall" becomes "/Hub/Wall"; it must change
        // together with the name "Hub" below.
        refs += std::string(refs.empty() ? "" : ", ") + R"({"ref": "/Hub/)" + name + R"("})";
    }
    return R"({"objects": [{"name": "Hub", "components": [{"type": "FeedBackManager", "_DontDestroyOnLoad": )" +
           std::string(persistent ? "true" : "false") + R"(, "FeedbackPlayers": [)" + refs + R"(]}], "children": [)" +
           children + "]}]}";
}

TEST_F(FeedbackTest, FirstHubKeepsTheInstanceAcrossScenesWhileBothAnswerEvents) {
    ASSERT_TRUE(SceneManager::loadSceneFromJson(hubScene(true, {"Shake", "Wall"}), "One"));
    // A zero-length frame lets the hub start without moving the clock.
    Engine::runFrame(0);
    Ref<FeedBackManager> first = FeedBackManager::instance;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->gameObject().isPersistent());
    // A Ref can be tested after the next load, where a raw pointer could dangle.
    Ref<FeedbackPlayer> shake1 = first->feedBacks.at("Shake");

    // Both scenes have a "Shake" while "Wall" and "Gate" belong to one scene each, so a single
    // event can hit both hubs or just one.
    ASSERT_TRUE(SceneManager::loadSceneFromJson(hubScene(false, {"Shake", "Gate"}), "Two"));
    Engine::runFrame(0);
    ASSERT_TRUE(first) << "the persistent hub survived the load";
    EXPECT_EQ(FeedBackManager::instance, first) << "a later hub does not replace a live one";
    FeedBackManager* second = nullptr;
    // The instance still points to the first hub, so the second has to be found by searching for a
    // hub that differs from it.
    for (auto* hub : findObjectsOfType<FeedBackManager>())
        if (hub != first.get()) second = hub;
    ASSERT_NE(second, nullptr);
    Ref<FeedbackPlayer> shake2 = second->feedBacks.at("Shake");
    Ref<FeedbackPlayer> gate = second->feedBacks.at("Gate");

    // Both hubs hear the event, each with its own registry.
    EventHub::get().raise("FeedBackManager", std::string("Shake"));
    ASSERT_TRUE(shake1 && shake2);
    EXPECT_TRUE(shake1->isPlaying());
    EXPECT_TRUE(shake2->isPlaying());
    EventHub::get().raise("FeedBackManager", std::string("Gate"));
    EXPECT_TRUE(gate->isPlaying());
    // The second hub plays Gate and only the first logs a miss, which makes one line. The four
    // leading spaces belong to the logged text.
    EXPECT_EQ(Log::count("    Gate not found"), 1u) << "the first hub lacks it and says so";
    EventHub::get().raise("FeedBackManager", std::string("Nope"));
    // Neither registry has this name, so each hub adds a line.
    EXPECT_EQ(Log::count("    Nope not found"), 2u);
}

TEST_F(FeedbackTest, NextHubTakesTheInstanceOfADestroyedOne) {
    ASSERT_TRUE(SceneManager::loadSceneFromJson(hubScene(false, {"Wall"}), "One"));
    Engine::runFrame(0);
    ASSERT_TRUE(FeedBackManager::instance);
    ASSERT_TRUE(SceneManager::loadSceneFromJson(hubScene(false, {"Gate"}), "Two"));
    // Scene Two is loaded but no frame has run, so its hub has not started and the instance is
    // empty.
    EXPECT_FALSE(FeedBackManager::instance) << "cleared with its scene";
    // The static call falls into this gap and must report the absent hub instead of dereferencing
    // an empty instance.
    FeedBackManager::TryPlayFeedback("Gate");
    EXPECT_TRUE(Log::contains("FeedBackManager: no feedback hub is running; Gate not played"));
    Engine::runFrame(0);
    ASSERT_TRUE(FeedBackManager::instance);
    EXPECT_EQ(FeedBackManager::instance->gameObject().sceneName(), "Two");
    // The destroyed hub left the hub events.
    EventHub::get().raise("FeedBackManager", std::string("Nope"));
    // One live hub gives one line; a second line would mean that the destroyed hub still listens.
    EXPECT_EQ(Log::count("    Nope not found"), 1u);
}

TEST_F(FeedbackTest, PlayByNameIntensityDuplicatesAndMissingPlayers) {
    GameObject& a = GameObject::create("Boom");
    // The two players named Boom stand at different points, so the play position checked below
    // shows which of them ran.
    a.transform().setPosition({3, 4, 0});
    auto* pa = a.addComponent<FeedbackPlayer>();
    GameObject& b = GameObject::create("Boom");
    b.transform().setPosition({7, 8, 0});
    auto* pb = b.addComponent<FeedbackPlayer>();
    GameObject& c = GameObject::create("Gone");
    auto* pc = c.addComponent<FeedbackPlayer>();
    FeedbackStep shake;
    shake.duration = 50;
    // A 50 second step outlasts the test, so isPlaying cannot turn false just because a shake
    // ended.
    pa->steps = pb->steps = pc->steps = {shake};
    GameObject& h = GameObject::create("Hub");
    auto* hub = h.addComponent<FeedBackManager>();
    // The empty slot sits before the last player. That player must still be registered, or the
    // silent skip of "Gone" below would be a "not found" line.
    hub->FeedbackPlayers = {pa, pb, nullptr, pc};
    Engine::runFrame(0);
    EXPECT_TRUE(Log::contains("FeedBackManager: slot 2 of FeedbackPlayers is empty"));

    hub->PlayFeedback("Boom");
    EXPECT_FALSE(pa->isPlaying());
    EXPECT_TRUE(pb->isPlaying()) << "the later of two players with one name";
    EXPECT_FLOAT_EQ(pb->intensity(), 1);

    // This event carries the intensity as an int after the name.
    EventHub::get().raise("FeedBackManagerInt", std::string("Boom"), 3);
    EXPECT_FLOAT_EQ(pb->intensity(), 3);
    EXPECT_EQ(pb->playPosition(), (Vec3{7, 8, 0}));
    // A new play replaces the intensity: it goes from 3 to 2 and does not add up to 5.
    hub->runFeedback("Boom", 2);
    EXPECT_FLOAT_EQ(pb->intensity(), 2);

    // Destruction completes at the end of the frame, so the frame runs first; the log is then
    // cleared to leave only what the next calls write.
    destroy(c);
    Engine::runFrame(0);
    Log::clear();
    hub->PlayFeedback("Gone");
    hub->PlayFeedbackInt("Gone", 1);
    EXPECT_TRUE(Log::lines().empty()) << "a destroyed player is skipped silently";
    // A name that was never registered is logged, unlike a registered player that has since died.
    hub->PlayFeedbackInt("Missing", 1);
    EXPECT_TRUE(Log::contains("    Missing not found"));
}

// Counts how often a feedback player was (re)started, from its elapsed time falling back.
struct PlayCounter {
    FeedbackPlayer* player;
    // Minus one marks a player that was idle at the last sample, so its next play counts whatever
    // its elapsed time is.
    float last = -1;
    int plays = 0;
    // Call this after every frame, since several restarts between two samples count as one.
    // Elapsed times 0.25, 0.5, 0.25 give two plays: the first from idle, the second from the drop.
    void sample() {
        if (player->isPlaying() && (last < 0 || player->elapsed() < last)) ++plays;
        last = player->isPlaying() ? player->elapsed() : -1;
    }
};

TEST_F(FeedbackTest, RandomTimeEffectsDrawAgainstPercenAtEveryInterval) {
    struct Case {
        // A higher value means fewer plays: at 99 no draw succeeds and at -1 every draw does. At
        // 50 the bounds 1 and 7 ask for at least one hit and one miss among eight checks.
        float percen;
        int minPlays, maxPlays;
    } cases[] = {{99, 0, 0}, {-1, 8, 8}, {50, 1, 7}};
    for (const Case& c : cases) {
        // Each case needs a clock at zero and no objects left from the case before.
        SetUp();
        // A fixed seed makes the middle case repeatable.
        Random::seed(99);
        GameObject& g = GameObject::create("feel");
        auto* player = g.addComponent<FeedbackPlayer>();
        FeedbackStep shake;
        shake.duration = 100;
        player->steps = {shake};
        // The object is inactive while its components are set up, so the wake step of the feel
        // effect draws its first delay from the interval given here.
        g.setActive(false);
        auto* feel = g.addComponent<RandomTimeFeel>();
        feel->delayTime = {1, 1};
        feel->percen = c.percen;
        auto* rotate = g.addComponent<RandomTimeRotate>();
        rotate->delayTime = {1, 1};
        rotate->percen = c.percen;
        int actions = 0;
        rotate->Action.addListener([&] { ++actions; });
        g.setActive(true);
        PlayCounter counter{player};
        // Checks fall due at 1, 2.25, 3.5, ...: frames at 1.25, 2.5, ..., 10 find them.
        for (int i = 0; i < 40; ++i) {
            // Forty frames of 0.25 s reach time 10. A check is found 1.25 s after the one before
            // it, which gives the eight plays expected at -1.
            Engine::runFrame(0.25f);
            counter.sample();
        }
        EXPECT_GE(counter.plays, c.minPlays) << c.percen;
        EXPECT_LE(counter.plays, c.maxPlays) << c.percen;
        EXPECT_GE(actions, c.minPlays) << c.percen;
        EXPECT_LE(actions, c.maxPlays) << c.percen;
    }
}

TEST_F(FeedbackTest, RandomTimeFeelSchedulesOnWakeRotateOnStartAndPauseHoldsBoth) {
    GameObject& g = GameObject::create("feel");
    auto* player = g.addComponent<FeedbackPlayer>();
    FeedbackStep shake;
    shake.duration = 100;
    player->steps = {shake};
    auto* feel = g.addComponent<RandomTimeFeel>();
    auto* rotate = g.addComponent<RandomTimeRotate>();
    // Disabling both before any frame keeps them from acting and holds back the start of the
    // rotate effect, while the wake of the feel effect has already run.
    for (auto* c : std::initializer_list<Component*>{feel, rotate}) c->setEnabled(false);
    feel->delayTime = rotate->delayTime = {1, 1};
    feel->percen = rotate->percen = -1;
    feel->nextCheck = 1;  // what its wake (already run) drew for the interval it now has
    int actions = 0;
    rotate->Action.addListener([&] { ++actions; });
    // At time 5 the check set for time 1 is long overdue, but the disabled effect has not acted on
    // it.
    advance(5);
    feel->setEnabled(true);
    rotate->setEnabled(true);
    Engine::runFrame(0.25f);  // 5.25
    EXPECT_TRUE(player->isPlaying()) << "the overdue draw of the wake-time schedule";
    EXPECT_EQ(actions, 0) << "scheduled at start: due a second later";
    // Starting at 5.25 with a delay of 1 gives 6.25; a schedule made at time 5 would give 6 and
    // fail here.
    EXPECT_GT(rotate->nextCheck, 6.0f) << "its start ran in this frame";
    EXPECT_LE(rotate->nextCheck, 6.25f);

    Time::setTimeScale(0);
    // Ten real seconds pass while the scaled clock stays at 5.25, short of the 6.25 that is due.
    advance(10);
    EXPECT_EQ(actions, 0) << "scaled time stands still";
    Time::setTimeScale(1);
    // The clock reaches 6.5, which passes 6.25 once and leaves no time for a second check.
    advance(1.25f);
    EXPECT_EQ(actions, 1);

    // Without a FeedbackPlayer on its object the effect has nothing to play, and running its
    // checks must still be harmless.
    GameObject& lone = GameObject::create("lone");
    auto* noPlayer = lone.addComponent<RandomTimeFeel>();
    noPlayer->percen = -1;
    advance(5);
    EXPECT_FALSE(noPlayer->player);
}

}  // namespace
