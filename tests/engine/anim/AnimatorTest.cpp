// Animator: triggers and transitions, clip events, speed and time scale, sprite frames and keys,
// controller data errors. The controller fixture is tests/engine/anim/assets/anim/zombie.json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestSupport.h"

using namespace eng;

namespace {

// One frame at 60 frames a second. With this fixed step a clip event can be late by at most one
// frame, which is where the tolerances of the timing checks come from.
constexpr float kFrame = 1.0f / 60.0f;

// Receives the attack clip's events.
class ZombieBody : public Component {
public:
    // Game time of each call; a test subtracts the time the state was entered to get the time
    // within the clip.
    std::vector<float> attackTimes;
    // Sum of the arguments received, not the number of calls, so it also proves that the argument
    // arrived.
    int swings = 0;
    void attackTrigger() { attackTimes.push_back(Time::time()); }
    void swing(std::int32_t n) { swings += n; }
    // Clip events name their method as text, so both handlers are registered under the names the
    // controller data uses.
    static void describe(TypeBuilder<ZombieBody>& t) {
        t.handler("attackTrigger", &ZombieBody::attackTrigger).handler("swing", &ZombieBody::swing);
    }
};

// Engine, log, assets root and controller cache are shared by the whole process, so the fixture
// resets them around each test.
class AnimatorTest : public ::testing::Test {
protected:
    // The controller cache is cleared after the assets root moves; otherwise a controller cached
    // from the other root could answer for "zombie".
    void SetUp() override {
        registerFxTypes();
        RenderSystem::registerTypes();
        Engine::reset();
        Log::clear();
        Paths::setAssetsRoot(basekeep_test::sourceDir() / "tests/engine/anim/assets");
        AnimationLibrary::clearCache();
    }
    // Puts the game's own assets back and drops the fixture's controllers, so that tests running
    // later in this process do not meet them.
    void TearDown() override {
        Engine::reset();
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
        AnimationLibrary::clearCache();
    }

    // Builds an object with the renderer and the event receiver in place before the controller is
    // set, so both exist when the first state is entered. `anim` is filled in for the caller;
    // `body` only when a pointer is given.
    GameObject& zombie(Animator*& anim, ZombieBody** body = nullptr) {
        GameObject& g = GameObject::create("zombie");
        g.addComponent<SpriteRenderer>();
        ZombieBody* b = g.addComponent<ZombieBody>();
        if (body) *body = b;
        anim = g.addComponent<Animator>();
        anim->setController("zombie");
        return g;
    }
};

}  // namespace

TEST_F(AnimatorTest, TriggersMoveBetweenStatesAndAnUnusedTriggerIsDropped) {
    Animator* anim = nullptr;
    GameObject& g = zombie(anim);
    ASSERT_TRUE(anim->hasController());
    EXPECT_EQ(anim->currentStateName(), "run");

    // Setting a trigger does not change the state by itself. The transition is taken in the next
    // frame, so a frame runs before the state is checked.
    anim->setTrigger("attack");
    Engine::runFrame(kFrame);
    EXPECT_EQ(anim->currentStateName(), "attack");

    // The unit's scan sets "attack" again while it already attacks: nothing listens for it here,
    // and it must not linger to pull the unit back into "attack" once it runs again.
    anim->setTrigger(Animator::stringToHash("attack"));
    Engine::runFrame(kFrame);
    EXPECT_EQ(anim->currentStateName(), "attack");
    // The step drops the trigger even though no transition used it.
    EXPECT_FALSE(anim->isTriggerSet("attack"));
    anim->setTrigger("run");
    Engine::runFrame(kFrame);
    EXPECT_EQ(anim->currentStateName(), "run");
    // Five more frames give a leftover "attack" the chance to fire; staying in "run" shows that
    // none was kept.
    Engine::runFrames(5, kFrame);
    EXPECT_EQ(anim->currentStateName(), "run");

    // resetTrigger takes a trigger back before the step sees it.
    anim->setTrigger("attack");
    anim->resetTrigger("attack");
    Engine::runFrame(kFrame);
    EXPECT_EQ(anim->currentStateName(), "run");

    // An unknown name is refused with one warning, however often it comes.
    for (int i = 0; i < 3; ++i) anim->setTrigger("jump");
    EXPECT_EQ(Log::count("Animator on zombie: parameter \"jump\" does not exist in zombie"), 1u);

    // Any-state transitions: by trigger, or by an int condition; the state does not re-enter itself.
    anim->setInteger("hp", 0);
    Engine::runFrame(kFrame);
    EXPECT_EQ(anim->currentStateName(), "die");
    // "hp" is still 0, so the any-state condition holds in the next frame too. Entering "die"
    // again would start the state time over, so a growing time proves that it was not re-entered.
    float t = anim->stateTime();
    Engine::runFrame(kFrame);
    EXPECT_GT(anim->stateTime(), t) << "still the same visit of the state";

    // Enabling again starts over from the defaults.
    g.setActive(false);
    g.setActive(true);
    EXPECT_EQ(anim->currentStateName(), "run");
    // It was set to 0 above; 3 is the controller's default, so parameters are reset together with
    // the state.
    EXPECT_EQ(anim->getInteger("hp"), 3);
}

// The attack clip loops every 0.5 s, so its event at 0.3 s comes again at 0.8 s. Times are
// measured from entry, after a few frames in "run", so the clock does not start at 0.
TEST_F(AnimatorTest, ClipEventsFireOncePerLoopAtTheirTimes) {
    Animator* anim = nullptr;
    ZombieBody* body = nullptr;
    zombie(anim, &body);
    Engine::runFrames(3, kFrame);
    ASSERT_TRUE(anim->play("attack"));
    // Read right after play() with no frame in between, so it is the moment of entry.
    float entered = Time::time();
    // Long enough for 0.3 and 0.8 but short of the third event at 1.3 s, so exactly two are
    // expected.
    Engine::runSeconds(0.9f, kFrame);
    ASSERT_EQ(body->attackTimes.size(), 2u);
    // An event fires in the first frame that reaches its time, so it may come up to one frame
    // late; the extra 1e-4 is for rounding.
    EXPECT_NEAR(body->attackTimes[0] - entered, 0.3f, kFrame + 1e-4f);
    EXPECT_NEAR(body->attackTimes[1] - entered, 0.8f, kFrame + 1e-4f);
    // The clip passes its start twice in 0.9 s, on entry and at 0.5 s, and the two arguments add
    // up to 4.
    EXPECT_EQ(body->swings, 4) << "the event at 0 fires on entry and at the loop's start, with its argument";

    // Event receivers: optional ones may find none; a required one logs the miss.
    Log::clear();
    anim->setTrigger("die");
    Engine::runSeconds(0.6f, kFrame);
    EXPECT_EQ(Log::count("SendMessage dead has no receiver!"), 1u) << "once: the death clip does not loop";
    EXPECT_FALSE(Log::containsPart("attackTrigger"));
}

// The expected value is seconds * time scale * speed / clip length, with a clip of 0.5 s. At time
// scale 3 that is 0.25 * 3 / 0.5 = 1.5: the value keeps counting past 1 when the clip loops. In
// unscaled mode the time scale drops out of the product.
TEST_F(AnimatorTest, SpeedAndClockSetThePace) {
    struct Case {
        const char* name;
        float timeScale, speed;
        AnimatorUpdateMode mode;
        float seconds, expected;
    };
    const Case cases[] = {
        {"normal", 1, 1, AnimatorUpdateMode::Normal, 0.25f, 0.5f},
        {"time scale 0 holds", 0, 1, AnimatorUpdateMode::Normal, 0.25f, 0.0f},
        {"time scale 3 speeds up", 3, 1, AnimatorUpdateMode::Normal, 0.25f, 1.5f},
        {"animator speed", 1, 2, AnimatorUpdateMode::Normal, 0.25f, 1.0f},
        {"unscaled ignores the time scale", 0, 1, AnimatorUpdateMode::UnscaledTime, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each case removes the previous zombie itself.
        Engine::reset();
        Animator* anim = nullptr;
        zombie(anim);
        anim->speed = c.speed;
        anim->updateMode = c.mode;
        Time::setTimeScale(c.timeScale);
        Engine::runSeconds(c.seconds, kFrame);
        // At normal pace one frame is 0.0167 / 0.5 = 0.033 of the clip, so 0.04 leaves room for
        // one frame.
        EXPECT_NEAR(anim->normalizedTime(), c.expected, 0.04f);
    }
}

TEST_F(AnimatorTest, SpriteFramesAndTransformKeysFollowTheClip) {
    // From scene data, as a unit template carries it.
    LoadResult r = SceneManager::loadSceneFromJson(R"({"objects": [{"name": "z", "components": [
        {"type": "SpriteRenderer"}, {"type": "Animator", "controller": "zombie", "speed": 1}]}]})");
    ASSERT_TRUE(r.ok) << r.error;
    GameObject* z = GameObject::find("z");
    auto* sr = z->getComponent<SpriteRenderer>();
    auto* anim = z->getComponent<Animator>();
    // No frame has run since the scene was loaded, so the sprite must have been set on entering
    // the state, not by a later step.
    EXPECT_EQ(sr->sprite, "zombie/run1") << "the first frame shows at once";
    Engine::runSeconds(0.125f, kFrame);
    // Checked at a time between two keys, where a stepped value would differ from the blended one.
    EXPECT_NEAR(z->transform().localPosition().y, 0.25f, 0.02f) << "linear between keys";
    Engine::runSeconds(0.175f, kFrame);  // 0.3 s
    EXPECT_EQ(sr->sprite, "zombie/run2");
    // 0.125 + 0.175 + 0.25 = 0.55 s, which is 0.05 s into the second loop and so back on the first
    // sprite.
    Engine::runSeconds(0.25f, kFrame);  // 0.55 s: the loop started over
    EXPECT_EQ(sr->sprite, "zombie/run1");

    // A clip that does not loop holds its last frame; an exit-time transition leaves at its end.
    anim->play("hit");
    // play() shows the new clip's first sprite at once, before another frame runs.
    EXPECT_EQ(sr->sprite, "zombie/hit");
    Engine::runSeconds(0.15f, kFrame);
    EXPECT_EQ(anim->currentStateName(), "hit");
    Engine::runSeconds(0.1f, kFrame);
    // No trigger was set. The state was still "hit" after 0.15 s and has left by 0.25 s, so the
    // exit time alone moved it.
    EXPECT_EQ(anim->currentStateName(), "run");
    EXPECT_FALSE(anim->play("fly"));
    EXPECT_TRUE(Log::containsPart("state \"fly\" does not exist"));
}

// Builds the controller by hand instead of loading it, so the lookups are tested without assets or
// engine state. Indices follow insertion order, and -1 means not found.
TEST(AnimatorController, StatesAndParametersAreFoundByNameOrHash) {
    AnimatorController c;
    // "run" is added twice, at index 1 and 2, to pin down which one a lookup returns.
    for (const char* n : {"idle", "run", "run"}) {
        c.states.emplace_back().name = n;
        // Nothing computes the hash for a hand-built state, and lookup by hash depends on it.
        c.states.back().hash = animHash(n);
    }
    for (const char* n : {"speed", "attack"}) {
        c.parameters.emplace_back().name = n;
        c.parameters.back().hash = animHash(n);
    }
    EXPECT_EQ(c.findState("run"), 1);  // the first of two with the name
    EXPECT_EQ(c.findState(animHash("run")), 1);
    EXPECT_EQ(c.findState("idle"), 0);
    EXPECT_EQ(c.findParameter("attack"), 1);
    EXPECT_EQ(c.findParameter(animHash("speed")), 0);
    EXPECT_EQ(c.findState("speed"), -1);  // a parameter's name is not a state's
    EXPECT_EQ(c.findState(animHash("walk")), -1);
    EXPECT_EQ(c.findParameter("run"), -1);
    EXPECT_EQ(c.findParameter(animHash("idle")), -1);
}

// Loading must fail as a whole: a null controller, with an error that names the file and the path
// of the faulty entry inside it.
TEST_F(AnimatorTest, BadControllerDataIsRefusedNamingThePlace) {
    struct Case {
        const char* json;
        // A part of the expected message, not all of it.
        const char* where;
    };
    // The less obvious rules: a transition needs a trigger or a condition, "less" cannot be used
    // on a trigger, of two equal state names the second is the one reported, and an event at 0.7 s
    // cannot lie in a clip of 0.5 s.
    const Case cases[] = {
        {R"({"states": []})", "states"},
        {R"({"states": [{"name": "a", "transitions": [{"to": "b", "trigger": "go"}]}]})", "states[0].transitions[0].to"},
        {R"({"states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "hp", "op": "less", "value": 1}]}]}]})",
         "conditions[0].param"},
        {R"({"parameters": {"go": "trigger"}, "states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "go", "op": "less", "value": 1}]}]}]})",
         "conditions[0].op"},
        {R"({"parameters": {"n": "number"}, "states": [{"name": "a"}]})", "parameters.n"},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})", "states[1].name"},
        {R"({"clips": {"c": {"sprites": [{"time": -1, "sprite": "x"}]}}, "states": [{"name": "a", "clip": "c"}]})",
         "clips.c.sprites[0].time"},
        {R"({"clips": {"c": {"length": 0.5, "events": [{"time": 0.7, "method": "m"}]}}, "states": [{"name": "a", "clip": "c"}]})",
         "after the clip's length"},
        {R"({"states": [{"name": "a", "clip": "nowhere"}]})", "states[0].clip"},
        {R"({"states": [{"name": "a", "transitions": [{"to": "a"}]}]})", "states[0].transitions[0]"},
        {R"({"states": [)", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // New for each case, so an earlier message cannot satisfy the checks.
        std::string error;
        EXPECT_EQ(AnimationLibrary::controllerFromJson(c.json, "bad", &error), nullptr);
        // The data comes from a string; the name "bad" passed in is what the message turns into a
        // file name.
        EXPECT_NE(error.find("anim/bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }

    // A controller that cannot be had leaves the animator inert, and says so once.
    GameObject& g = GameObject::create("g");
    auto* anim = g.addComponent<Animator>();
    anim->setController("../scenes/Boot");
    EXPECT_FALSE(anim->hasController());
    EXPECT_TRUE(Log::containsPart("leaves assets/anim"));
    anim->setController("missing");
    EXPECT_TRUE(Log::containsPart("anim/missing.json: missing or unreadable"));
    // With no controller, setting a trigger and running frames must still work, and the state name
    // stays empty.
    anim->setTrigger("attack");
    Engine::runFrames(2, kFrame);
    EXPECT_EQ(anim->currentStateName(), "");
}
