// UI utilities: child balancing with deferred destruction, subtree scaling, scroll reset, sprite
// animation, rotation, touch phases, input focus and selection, pointer over UI.
#include <set>
#include <string>
#include <vector>

#include "SharedTestSupport.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Ui.h"
#include "game/shared/ImageAnimation.h"
#include "game/shared/RectTransformModifier.h"
#include "game/shared/RotateObject.h"
#include "game/shared/SetScrollToFirst.h"
#include "game/shared/TessaryUtils.h"
#include "game/shared/TouchManager.h"
#include "game/shared/UIUtils.h"

using namespace eng;
using sharedtest::advance;

namespace {

// Records the order in which objects are destroyed.
std::vector<std::string> g_destroyed;
// Adds its owner's name to g_destroyed at destruction, so a test can compare both which objects
// went and in what order. The list is shared by the tests here and outlives the objects, which is
// why SetUp empties it.
class DestroyProbe : public Component {
public:
    void onDestroy() override { g_destroyed.push_back(gameObject().name()); }
};

// Gives each test fresh input, a fixed screen and an empty destruction record. Two tests call
// SetUp again halfway through to begin another scenario, so it must work when repeated with no
// TearDown in between.
class UiUtilsTest : public sharedtest::SharedTest {
protected:
    void SetUp() override {
        // Static, so installation and type registration run once per process however often SetUp
        // runs.
        static bool installed = false;
        if (!installed) {
            installed = true;
            Input::install();  // input first, then the UI: the application's order
            registerUiTypes();
        }
        SharedTest::SetUp();
        Input::reset();
        // Lets the touch test produce touches through injectMouseButton.
        Input::setMouseAsTouch(true);
        // Fixes the screen's centre at (640, 360), the point the pointer test aims at.
        Screen::setSize(1280, 720);
        g_destroyed.clear();
    }
    void TearDown() override {
        SharedTest::TearDown();
        Input::reset();
        Screen::reset();
    }
    GameObject& canvas() {
        GameObject& g = createUiObject("Canvas");
        g.addComponent<Canvas>();
        return g;
    }
};

// BalancePrefabs brings a parent's child count to the wanted amount: missing children are cloned
// from the template, surplus ones are marked for destruction from the last backwards.
TEST_F(UiUtilsTest, BalancePrefabsAddsCopiesAndDestroysTheRestAtTheEndOfTheFrame) {
    GameObject& tpl = GameObject::create("row");
    tpl.transform().setLocalPosition({0, 7, 0});
    tpl.addComponent<DestroyProbe>();
    GameObject& list = GameObject::create("list");
    // The list stands away from the origin so that local and world placement differ. A clone that
    // kept the template's world position would have local x = -100 instead of 0.
    list.transform().setPosition({100, 0, 0});
    auto fill = [&](int n) {
        for (int i = 0; i < n; ++i) GameObject::create("old" + std::to_string(i), &list.transform()).addComponent<DestroyProbe>();
    };

    fill(3);
    // Three children exist and five are wanted, so two clones are appended at indices 3 and 4.
    UIUtils::BalancePrefabs(tpl, 5, list.transform());
    ASSERT_EQ(list.transform().childCount(), 5);
    EXPECT_EQ(list.transform().getChild(0)->gameObject().name(), "old0") << "existing children are kept";
    EXPECT_EQ(list.transform().getChild(4)->gameObject().name(), "row(Clone)");
    EXPECT_EQ(list.transform().getChild(4)->localPosition(), (Vec3{0, 7, 0})) << "the template's local placement";

    // Starts a second scenario and, above all, empties g_destroyed, so the order checked below
    // holds only the names of the new children.
    SetUp();
    GameObject& tpl2 = GameObject::create("row");
    GameObject& list2 = GameObject::create("list");
    for (int i = 0; i < 5; ++i) GameObject::create("c" + std::to_string(i), &list2.transform()).addComponent<DestroyProbe>();
    UIUtils::BalancePrefabs(tpl2, 2, list2.transform());
    EXPECT_EQ(list2.transform().childCount(), 5) << "destruction waits for the end of the frame";
    // A second balance in the same frame still sees the five children: it adds none.
    UIUtils::BalancePrefabs(tpl2, 4, list2.transform());
    EXPECT_EQ(list2.transform().childCount(), 5);
    Engine::runFrame(0);
    // Five children less two leaves three to remove, last first. The second call wanted four, yet
    // c4 appears once and no other name joins it: marking a child again does not destroy it twice,
    // and the smaller amount decides the outcome.
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"c4", "c3", "c2"}));
    EXPECT_EQ(list2.transform().childCount(), 2);
    UIUtils::BalancePrefabs(tpl2, 2, list2.transform());
    Engine::runFrame(0);
    EXPECT_EQ(list2.transform().childCount(), 2) << "balanced: nothing changes";
    UIUtils::BalancePrefabs(tpl2, -1, list2.transform());
    Engine::runFrame(0);
    EXPECT_EQ(list2.transform().childCount(), 0) << "a negative amount empties the list";
}

// The factor reaches rect sizes, positions, font sizes, layout padding and grid cells below the
// starting transform, but not that transform itself. No original sizes are kept, so repeated runs
// compound.
TEST_F(UiUtilsTest, TraverseChildrenScalesTheSubtreeAndCompounds) {
    GameObject& root = canvas();
    auto* rootRect = root.getComponent<RectTransform>();
    GameObject& panel = createUiObject("panel", &root.transform());
    auto* panelRect = panel.getComponent<RectTransform>();
    panelRect->setSizeDelta({100, 40});
    panelRect->setAnchoredPosition({10, -20});
    auto* vertical = panel.addComponent<VerticalLayoutGroup>();
    // These paddings give halves on both sides of an even number at factor 1.5, so the test tells
    // rounding to even from plain rounding up: 7.5 goes up to 8 while 4.5 goes down to 4.
    vertical->padding = RectOffset(5, 4, 3, 1);
    vertical->spacing = 6;
    GameObject& label = createUiObject("label", &panel.transform());
    auto* text = label.addComponent<Text>();
    text->fontSize = 15;
    GameObject& title = createUiObject("title", &label.transform());
    auto* rich = title.addComponent<RichText>();
    rich->fontSize = 15;
    GameObject& grid = createUiObject("grid", &panel.transform());
    auto* cells = grid.addComponent<GridLayoutGroup>();
    cells->cellSize = {10, 20};
    cells->spacing = {1, 3};
    cells->padding = RectOffset(5, 5, 5, 5);
    GameObject& row = createUiObject("row", &panel.transform());
    auto* horizontal = row.addComponent<HorizontalLayoutGroup>();
    horizontal->padding = RectOffset(13, 12, 0, 1);
    auto* modifier = root.addComponent<RectTransformModifier>();
    modifier->_scaleFactor = 1.5f;
    // Taken before the run, so the later check does not depend on what size the canvas gives its
    // root.
    const Vec2 rootSize = rootRect->sizeDelta();

    // The method is reached through its name as text, so this string must change together with the
    // method's name.
    root.sendMessage("ModifyChildRectTransforms");
    EXPECT_EQ(panelRect->sizeDelta(), (Vec2{150, 60}));
    EXPECT_EQ(panelRect->anchoredPosition(), (Vec2{15, -30}));
    EXPECT_EQ(text->fontSize, 22) << "22.5 rounds to the even 22";
    // Compared as a float, yet rounded like the plain text's size: 22, not 22.5.
    EXPECT_FLOAT_EQ(rich->fontSize, 22);
    EXPECT_EQ(vertical->padding, RectOffset(8, 6, 4, 2)) << "7.5 -> 8, 6, 4.5 -> 4, 1.5 -> 2";
    EXPECT_FLOAT_EQ(vertical->spacing, 6) << "spacing stays";
    EXPECT_EQ(horizontal->padding, RectOffset(20, 18, 0, 2)) << "19.5 -> 20, 18, 0, 1.5 -> 2";
    EXPECT_EQ(cells->cellSize, (Vec2{15, 30}));
    // Unlike the vertical group's spacing, a grid's spacing is scaled, and it keeps its fractions:
    // 1 becomes 1.5 and 3 becomes 4.5.
    EXPECT_EQ(cells->spacing, (Vec2{1.5f, 4.5f}));
    EXPECT_EQ(cells->padding, RectOffset(5, 5, 5, 5)) << "a grid's padding stays";
    EXPECT_EQ(rootRect->sizeDelta(), rootSize) << "the root itself is not scaled";

    // This run starts at the panel, so the panel now plays the untouched root while its
    // descendants double twice: the font goes 22, 44, 88 and the cell width 15, 30, 60.
    RectTransformModifier::TraverseChildren(panel.transform(), 2);
    RectTransformModifier::TraverseChildren(panel.transform(), 2);
    EXPECT_EQ(text->fontSize, 88) << "each run multiplies again";
    EXPECT_EQ(cells->cellSize, (Vec2{60, 120}));
    EXPECT_EQ(panelRect->sizeDelta(), (Vec2{150, 60})) << "the run's root stays";
}

TEST_F(UiUtilsTest, SetScrollToFirstMovesTheViewToTheBottomLeftWhenItWakes) {
    GameObject& root = canvas();
    GameObject& view = createUiObject("view", &root.transform());
    view.getComponent<RectTransform>()->setSizeDelta({200, 200});
    auto* scroll = view.addComponent<ScrollRect>();
    GameObject& content = createUiObject("content", &view.transform());
    auto* contentRect = content.getComponent<RectTransform>();
    // Anchors and pivot share the top left corner, so position (0, 0) lines the content up with
    // the view's top left. At 600 by 800 in a 200 by 200 view there is room to scroll on both
    // axes.
    contentRect->setAnchors({0, 1}, {0, 1});
    contentRect->setPivot({0, 1});
    contentRect->setSizeDelta({600, 800});
    contentRect->setAnchoredPosition({0, 0});
    scroll->content = contentRect;
    scroll->movementType = MovementType::Clamped;
    // Brings the layout up to date before the scroll position is read, with no frame having run.
    Canvas::forceUpdateCanvases();
    ASSERT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3f) << "starts at the top";

    GameObject& resetter = GameObject::create("resetter");
    // Kept inactive until scrollRect is set, because the component acts when it wakes. Added to an
    // active object it would wake with no scroll view, the case checked at the end of this test.
    resetter.setActive(false);
    resetter.addComponent<SetScrollToFirst>()->scrollRect = scroll;
    resetter.setActive(true);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-3f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-3f);

    GameObject::create("unset").addComponent<SetScrollToFirst>();
    EXPECT_TRUE(Log::contains("SetScrollToFirst on unset: no scroll view set"));
}

// A sprite is held for six rendered frames by default, and the first one is written only at frame
// 6. The four cases cover each mix of looping and destroying at the end.
TEST_F(UiUtilsTest, ImageAnimationCountsRenderedFrames) {
    struct Case {
        bool loop, destroyOnEnd;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SetUp();
        GameObject& g = createUiObject("anim");
        // Inactive while the sprites and flags are filled in, so the animation starts with its
        // settings complete.
        g.setActive(false);
        auto* image = g.addComponent<UIImage>();
        auto* sr = g.addComponent<SpriteRenderer>();
        auto* anim = g.addComponent<ImageAnimation>();
        anim->sprites = {"s0", "s1", "s2", "s3"};
        anim->loop = c.loop;
        anim->destroyOnEnd = c.destroyOnEnd;
        g.setActive(true);
        // Turns false once the object is destroyed. The raw pointers image and sr may be read only
        // while it is true, which is why the loop tests it again after each frame.
        Ref<GameObject> alive(&g);
        std::vector<int> changes;
        std::string shown;
        int goneAt = 0;
        // Thirty frames are five steps of six, one more than the four sprites need, so a loop has
        // time to return to s0.
        for (int frame = 1; frame <= 30 && alive; ++frame) {
            Engine::runFrame(1.0f / 30);
            if (!alive) goneAt = frame;
            if (alive && image->sprite != shown) {
                shown = image->sprite;
                changes.push_back(frame);
                EXPECT_EQ(sr->sprite, shown);
            }
        }
        // Both destroying cases end alike, so looping does not save the object. The last sprite's
        // step, frame 24, is missing from the changes because the object is already gone when that
        // frame returns.
        if (c.destroyOnEnd) {
            EXPECT_EQ(goneAt, 24) << "destroyed once the last sprite has shown";
            EXPECT_EQ(changes, (std::vector<int>{6, 12, 18}));
            continue;
        }
        ASSERT_TRUE(alive);
        if (c.loop) {
            EXPECT_EQ(changes, (std::vector<int>{6, 12, 18, 24, 30}));
            EXPECT_EQ(shown, "s0");
        } else {
            EXPECT_EQ(changes, (std::vector<int>{6, 12, 18, 24}));
            EXPECT_EQ(shown, "s3") << "stays on the last sprite";
        }
    }

    // With no sprites the counters must not move, however many frames pass.
    GameObject& empty = GameObject::create("empty");
    auto* none = empty.addComponent<ImageAnimation>();
    advance(1);
    EXPECT_EQ(none->index, 0);
    EXPECT_EQ(none->frame, 0);

    // The draw covers 4 to 7, both ends included. With even odds, a hundred draws miss one of the
    // four values about once in a million million runs.
    std::set<int> speeds;
    for (int i = 0; i < 100; ++i) {
        none->randomSpeed();
        speeds.insert(none->spritePerFrame);
    }
    EXPECT_EQ(speeds, (std::set<int>{4, 5, 6, 7}));
}

TEST_F(UiUtilsTest, RotateObjectSpinsAboutItsOwnAxisOnceSwitchedOn) {
    GameObject& parent = GameObject::create("parent");
    // A turned parent separates the object's own z axis from the world's, so spinning about the
    // wrong one would show in the local rotation.
    parent.transform().setRotation(Quat::euler(0, 90, 0));
    GameObject& g = GameObject::create("spinner", &parent.transform());
    auto* rot = g.addComponent<RotateObject>();
    rot->type = RotateObject::rotateType::RotateZ;
    rot->speed = 90;
    advance(1);
    EXPECT_LT(Quat::angle(g.transform().localRotation(), Quat::identity()), 1e-3f) << "off until setActive";
    g.sendMessage("setActive");
    advance(1);
    // 90 degrees a second for one second gives a quarter turn.
    EXPECT_LT(Quat::angle(g.transform().localRotation(), Quat::euler(0, 0, 90)), 0.01f);
    Time::setTimeScale(0);
    advance(1);
    EXPECT_LT(Quat::angle(g.transform().localRotation(), Quat::euler(0, 0, 90)), 0.01f) << "paused";
    // Time runs again before the type is changed, so the lack of movement below comes from the
    // unknown type and not from the pause.
    Time::setTimeScale(1);
    rot->type = static_cast<RotateObject::rotateType>(7);
    advance(1);
    EXPECT_LT(Quat::angle(g.transform().localRotation(), Quat::euler(0, 0, 90)), 0.01f) << "an unknown type";
}

TEST_F(UiUtilsTest, TouchManagerAnnouncesTheFirstTouchBeginningAndEnding) {
    auto* touch = GameObject::create("touch").addComponent<TouchManager>();
    int began = 0, ended = 0;
    EventHub::get().addListener("TouchPhaseBegan", [&] { ++began; });
    EventHub::get().addListener("TouchPhaseEnded", [&] {
        ++ended;
        EXPECT_FALSE(touch->isTouching) << "cleared before the event";
    });
    Input::injectMouseButton(0, true, 100, 100);
    Engine::runFrame(0.02f);
    EXPECT_EQ(began, 1);
    EXPECT_TRUE(touch->isTouching);
    // Ten frames without movement, then a move: neither may announce the touch again or end it.
    advance(0.2f, 0.02f);  // held still
    Input::injectMouseMove(150, 100);
    Engine::runFrame(0.02f);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 0);
    Input::injectMouseButton(0, false, 150, 100);
    advance(0.1f, 0.02f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(touch->isTouching);

    Input::injectMouseButton(0, true, 100, 100);
    Engine::runFrame(0.02f);
    // No button release is injected, so losing focus alone must end the touch and raise the event.
    Input::injectFocusLost();
    advance(0.1f, 0.02f);
    EXPECT_EQ(began, 2);
    EXPECT_EQ(ended, 2) << "a cancelled touch ends too";
}

TEST_F(UiUtilsTest, InputFocusSelectionAndPointerOverUi) {
    GameObject& root = canvas();
    GameObject& fieldObj = createUiObject("field", &root.transform());
    // Centred on a 1280 by 720 screen, the field covers x from 540 to 740 and y from 335 to 385,
    // which the pointer checks below rely on.
    fieldObj.getComponent<RectTransform>()->setSizeDelta({200, 50});
    fieldObj.addComponent<UIImage>();
    auto* field = fieldObj.addComponent<InputField>();
    Canvas::forceUpdateCanvases();
    EXPECT_FALSE(UIUtils::AnyInputActive());
    field->activateInputField();
    EXPECT_TRUE(UIUtils::AnyInputActive());
    field->setEnabled(false);
    EXPECT_FALSE(UIUtils::AnyInputActive()) << "a disabled field takes nothing";
    field->setEnabled(true);
    field->activateInputField();
    field->deactivateInputField();
    EXPECT_FALSE(UIUtils::AnyInputActive());

    EventSystem::setSelected(&fieldObj);
    // Button 1 is used to show that the selection is guarded by more than button 0.
    Input::injectMouseButton(1, true, 5, 5);
    // Injected input becomes visible to queries only after an update, hence one after each change.
    Input::update();
    UIUtils::DeselectCarefully();
    EXPECT_EQ(EventSystem::currentSelected(), &fieldObj) << "a held button keeps the selection";
    Input::injectMouseButton(1, false, 5, 5);
    Input::update();
    UIUtils::DeselectCarefully();
    EXPECT_EQ(EventSystem::currentSelected(), nullptr);

    // The field sits at the screen's centre.
    Input::injectMouseMove(640, 360);
    Input::update();
    EXPECT_TRUE(TessaryUtils::IsCursorOverUserInterface());
    Input::injectMouseMove(10, 10);
    Input::update();
    EXPECT_FALSE(TessaryUtils::IsCursorOverUserInterface());
    // The mouse still rests at (10, 10), outside the field, so only the finger can make this true.
    Input::injectTouchDown(5, 650, 365);
    Input::update();
    EXPECT_TRUE(TessaryUtils::IsCursorOverUserInterface()) << "a finger over the field";
}

}  // namespace
