/*
 * Feeds key, mouse, touch and scroll events into the global Input state and checks what a frame
 * then reports. Injected events take effect at the next Input::update(), and the getters answer
 * for that frame until the following one. Tests inject, update and query in that order; the last
 * test leaves the update to the engine's frame loop through Input::install(). As the state is
 * shared by the whole process, the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/input/Input.h"

using namespace eng;

namespace {

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        Input::reset();
        // Comes after the reset and is set explicitly, because the touch tests expect the left
        // mouse button to count as a finger.
        Input::setMouseAsTouch(true);
    }
    void TearDown() override { Input::reset(); }
};

}  // namespace

TEST_F(InputTest, KeysGoDownHeldAndUpOverFrames) {
    struct Frame {
        std::function<void()> events;
        bool down, held, up;
    };
    const KeyCode k = KeyCode::Escape;
    // Each row is one frame and builds on the state the rows before it left, so their order
    // matters. A press and release within one frame reports down and up but not held; otherwise a
    // quick tap would be lost. In the row with a second press, all three are true at once.
    std::vector<Frame> frames = {
        {[&] { Input::injectKeyDown(k); }, true, true, false},
        {[] {}, false, true, false},
        {[&] { Input::injectKeyDown(k); }, false, true, false},  // auto-repeat is not a new press
        {[&] { Input::injectKeyUp(k); }, false, false, true},
        {[] {}, false, false, false},
        {[&] { Input::injectKeyUp(k); }, false, false, false},  // release of a key not held
        {[&] { Input::injectKeyDown(k); Input::injectKeyUp(k); }, true, false, true},  // tap between frames
        {[] {}, false, false, false},
        {[&] { Input::injectKeyDown(k); Input::injectKeyUp(k); Input::injectKeyDown(k); }, true, true, true},
        {[&] { Input::injectFocusLost(); }, false, false, true},  // focus loss releases it
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].events();
        Input::update();
        EXPECT_EQ(Input::getKeyDown(k), frames[i].down) << "frame " << i;
        EXPECT_EQ(Input::getKey(k), frames[i].held) << "frame " << i;
        EXPECT_EQ(Input::getKeyUp(k), frames[i].up) << "frame " << i;
    }
}

TEST_F(InputTest, HeldKeysFormASortedSetAndDriveTheArrowAxes) {
    Input::injectKeyDown(KeyCode::UpArrow);
    Input::injectKeyDown(KeyCode::A);
    Input::injectKeyDown(KeyCode::LeftArrow);
    Input::injectKeyDown(KeyCode::A);
    Input::update();
    // The order follows the key codes and not the order of the presses, and the second press of A
    // adds no second entry.
    EXPECT_EQ(Input::heldKeys(), (std::vector<KeyCode>{KeyCode::A, KeyCode::UpArrow, KeyCode::LeftArrow}));
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.0f);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::anyKey());
    Input::injectKeyDown(KeyCode::RightArrow);
    Input::update();
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);  // both directions held cancel out
    EXPECT_TRUE(Input::getKeyDown(KeyCode::RightArrow));
    // A has been held since the frame before, so the new press of another key does not make it
    // count as pressed again.
    EXPECT_FALSE(Input::getKeyDown(KeyCode::A));
    Input::injectFocusLost();
    Input::update();
    EXPECT_TRUE(Input::heldKeys().empty());
    EXPECT_TRUE(Input::getKeyUp(KeyCode::UpArrow));
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, SdlKeysMapToEngineKeysAndTheBackButtonIsEscape) {
    // SDL uses the character itself as the code of a printable key. For other keys it sets bit 30
    // on the scancode, so 0x40000052 is scancode 0x52. A key the engine has no name for maps to
    // None.
    struct Case { std::int32_t sdl; KeyCode key; } cases[] = {
        {27, KeyCode::Escape},               // SDLK_ESCAPE
        {0x4000010E, KeyCode::Escape},       // SDLK_AC_BACK
        {'a', KeyCode::A}, {'z', KeyCode::Z}, {'0', KeyCode::Alpha0},
        {0x40000052, KeyCode::UpArrow},      // SDLK_UP
        {0x40000050, KeyCode::LeftArrow},    // SDLK_LEFT
        {0x40000081, KeyCode::None},         // SDLK_VOLUMEDOWN: not named
    };
    for (auto c : cases) EXPECT_EQ(keyFromSdl(c.sdl), c.key) << std::hex << c.sdl;
    // Checks that a name leads back to its key for a sample from each group: letters, digits,
    // function keys, arrows and mouse buttons.
    for (KeyCode k : {KeyCode::Escape, KeyCode::A, KeyCode::Alpha7, KeyCode::F12, KeyCode::UpArrow, KeyCode::Mouse1})
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    EXPECT_EQ(keyFromName("NoSuchKey"), KeyCode::None);
}

TEST_F(InputTest, MouseStandsInForTheFirstTouch) {
    struct Frame {
        const char* what;
        std::function<void()> events;
        int count;
        TouchPhase phase;
        Vec2 position, delta;
        bool buttonDown, buttonHeld, buttonUp;
    };
    using P = TouchPhase;
    // The rows run as one continuous session. In "drag" the two moves merge into one delta, (15,
    // 12) - (10, 10) = (5, 2), and "release" still carries the movement of its last event, (5,
    // 18). A tap sets both button flags in one frame, but its touch shows one phase per frame, so
    // Ended follows in the next.
    std::vector<Frame> frames = {
        {"idle", [] { Input::injectMouseMove(3, 4); }, 0, P::Began, {}, {}, false, false, false},
        {"press", [] { Input::injectMouseMove(10, 10); Input::injectMouseButton(0, true); }, 1, P::Began, {10, 10}, {}, true, true, false},
        {"hold still", [] {}, 1, P::Stationary, {10, 10}, {}, false, true, false},
        {"drag", [] { Input::injectMouseMove(12, 11); Input::injectMouseMove(15, 12); }, 1, P::Moved, {15, 12}, {5, 2}, false, true, false},
        {"hold again", [] {}, 1, P::Stationary, {15, 12}, {}, false, true, false},
        {"release", [] { Input::injectMouseButton(0, false, 20, 30); }, 1, P::Ended, {20, 30}, {5, 18}, false, false, true},
        {"gone", [] {}, 0, P::Began, {}, {}, false, false, false},
        {"tap between frames", [] { Input::injectMouseButton(0, true, 7, 8); Input::injectMouseButton(0, false, 7, 8); }, 1, P::Began, {7, 8}, {}, true, false, true},
        {"tap ends next frame", [] {}, 1, P::Ended, {7, 8}, {}, false, false, false},
        {"right button is no touch", [] { Input::injectMouseButton(1, true); }, 0, P::Began, {}, {}, false, false, false},
        {"press for cancel", [] { Input::injectMouseButton(0, true, 1, 1); }, 1, P::Began, {1, 1}, {}, true, true, false},
        {"focus lost", [] { Input::injectFocusLost(); }, 1, P::Canceled, {1, 1}, {}, false, false, true},
        {"after cancel", [] {}, 0, P::Began, {}, {}, false, false, false},
    };
    for (const auto& f : frames) {
        f.events();
        Input::update(1.0f / 60);
        // Ends the test at the first wrong count, because the rows after it depend on this state.
        ASSERT_EQ(Input::touchCount(), f.count) << f.what;
        EXPECT_EQ(Input::getMouseButtonDown(0), f.buttonDown) << f.what;
        EXPECT_EQ(Input::getMouseButton(0), f.buttonHeld) << f.what;
        EXPECT_EQ(Input::getMouseButtonUp(0), f.buttonUp) << f.what;
        // Rows without a touch leave the phase and position columns at filler values, so there is
        // nothing to compare.
        if (f.count == 0) continue;
        Touch t = Input::getTouch(0);
        EXPECT_EQ(t.fingerId, 0) << f.what;
        EXPECT_EQ(t.phase, f.phase) << f.what;
        EXPECT_EQ(t.position, f.position) << f.what;
        EXPECT_EQ(t.deltaPosition, f.delta) << f.what;
    }
    // The position came with the last button event; losing the focus cancelled the touch but did
    // not move the pointer.
    EXPECT_EQ(Input::mousePosition(), Vec2(1, 1));
}

TEST_F(InputTest, TwoTapsBetweenFramesAreBothSeen) {
    Input::injectMouseButton(0, true, 1, 1);
    Input::injectMouseButton(0, false, 1, 1);
    Input::injectMouseButton(0, true, 2, 2);
    Input::injectMouseButton(0, false, 2, 2);
    // Collects what each update reports, in order, without fixing which frame shows which phase.
    // Five updates leave one to spare for the four phases, and a Stationary or repeated touch
    // would make the lists differ.
    std::vector<std::pair<TouchPhase, Vec2>> seen;
    for (int i = 0; i < 5; ++i) {
        Input::update();
        for (const Touch& t : Input::touches()) seen.emplace_back(t.phase, t.position);
    }
    std::vector<std::pair<TouchPhase, Vec2>> want = {
        {TouchPhase::Began, {1, 1}}, {TouchPhase::Ended, {1, 1}}, {TouchPhase::Began, {2, 2}}, {TouchPhase::Ended, {2, 2}}};
    EXPECT_EQ(seen, want);
}

TEST_F(InputTest, FingerTouchesFollowTheMouseAndCarryTheirMovement) {
    Input::injectTouchDown(5, 100, 100);
    Input::injectTouchDown(6, 200, 100);
    Input::update();
    ASSERT_EQ(Input::touchCount(), 2);
    Input::injectTouchMove(5, 90, 100);
    Input::injectTouchMove(6, 220, 100);
    // Pressed after both fingers, yet it takes index 0 and moves finger 5 from index 0 to 1. An
    // index therefore does not follow a finger from frame to frame; fingerId does.
    Input::injectMouseButton(0, true, 50, 50);
    Input::update();
    ASSERT_EQ(Input::touchCount(), 3);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);  // the mouse comes first
    Touch a = Input::getTouch(1), b = Input::getTouch(2);
    EXPECT_EQ(a.fingerId, 5);
    EXPECT_EQ(b.fingerId, 6);
    EXPECT_EQ(a.phase, TouchPhase::Moved);
    // A pinch reads the spread from the positions and their movement this frame.
    float now = Vec2::distance(a.position, b.position);
    // Taking the delta off the position gives where each finger was one frame ago. The spread was
    // 200 - 100 = 100 and is now 220 - 90 = 130, so it grew by 30.
    float before = Vec2::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    EXPECT_FLOAT_EQ(now - before, 30.0f);

    Input::injectTouchCancel(5);
    Input::injectTouchUp(6);
    Input::update();
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::getTouch(2).phase, TouchPhase::Ended);
    Input::injectTouchDown(6, 1, 1);  // the same finger again, a frame later: a new touch
    Input::update();
    // The mouse is still down and finger 6 is new. Both ended touches were reported for one frame
    // and are gone, so finger 6 moves up to index 1.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(5).phase, TouchPhase::Began) << "out of range gives a default touch";
}

TEST_F(InputTest, ScrollCountsForOneFrame) {
    Input::injectScroll(0, 1);
    Input::injectScroll(0, 2);
    // The two scroll events before this update add up to 3. The second update has no new ones and
    // brings the value back to zero, where an unknown axis name also reads zero.
    Input::update();
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 3));
    EXPECT_EQ(Input::getAxisRaw("Mouse ScrollWheel"), 3.0f);
    EXPECT_EQ(Input::getAxisRaw("No Such Axis"), 0.0f);
    Input::update();
    EXPECT_EQ(Input::getAxisRaw("Mouse ScrollWheel"), 0.0f);
}

namespace {

// Counts what one frame's callbacks see of a press.
class PressProbe : public Component {
public:
    int fixedSteps = 0, fixedSeen = 0, updateSeen = 0, lateSeen = 0, touchBegan = 0;
    static void describe(TypeBuilder<PressProbe>&) {}
    // Counts the steps and, separately, those that saw the press; the two match only if the press
    // lasts through all fixed steps of its frame.
    void fixedUpdate() override {
        ++fixedSteps;
        fixedSeen += Input::getMouseButtonDown(0);
    }
    void update() override {
        updateSeen += Input::getMouseButtonDown(0);
        // The count has to be checked first: getTouch gives a default touch with phase Began when
        // there is none, and that would be counted in every idle frame.
        touchBegan += Input::touchCount() > 0 && Input::getTouch(0).phase == TouchPhase::Began;
    }
    void lateUpdate() override { lateSeen += Input::getKeyDown(KeyCode::Escape); }
};

}  // namespace

TEST_F(InputTest, TheFrameLoopSamplesOnceSoEveryStepOfTheFrameSeesThePress) {
    Engine::reset();
    Input::install();
    // A second hook would update the input twice in a frame, and the second update would wipe the
    // press before a component could see it.
    Input::install();  // once only
    auto* probe = GameObject::create("probe").addComponent<PressProbe>();
    // A frame of 0.05 s owes 2.5 steps of 0.02 s. The remainder carries over, so a frame may run
    // two or three steps, and the test compares with the measured number instead of a fixed one.
    Time::setFixedDeltaTime(0.02f);
    Engine::runFrame(0.05f);
    // The frame before this also ran fixed steps, so they are taken off to leave those of the
    // press frame.
    int before = probe->fixedSteps;
    Input::injectMouseButton(0, true, 5, 5);
    Input::injectKeyDown(KeyCode::Escape);
    Engine::runFrame(0.05f);  // several fixed steps owed
    int steps = probe->fixedSteps - before;
    ASSERT_GE(steps, 2);
    EXPECT_EQ(probe->fixedSeen, steps);
    EXPECT_EQ(probe->updateSeen, 1);
    EXPECT_EQ(probe->lateSeen, 1);
    EXPECT_EQ(probe->touchBegan, 1);
    Engine::runFrames(3, 0.05f);
    EXPECT_EQ(probe->fixedSeen, steps) << "the press belongs to one frame";
    EXPECT_EQ(probe->updateSeen, 1);
    EXPECT_EQ(probe->touchBegan, 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    Input::uninstall();
    // With no hook installed the release stays unread during the next frame, so the button still
    // reads as held.
    Input::injectMouseButton(0, false);
    Engine::runFrame(0.05f);
    EXPECT_TRUE(Input::getMouseButton(0)) << "not sampled once uninstalled";
    // Removes the probe and puts the engine back to its start state; the fixture's own teardown
    // resets the input alone.
    Engine::reset();
}
