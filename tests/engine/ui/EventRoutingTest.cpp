// Which element a press reaches, clicks, drags and the order of pointer callbacks.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using uitest::UiTest;

namespace {

// Records every pointer callback it receives.
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public InitializePotentialDragHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
public:
    static void describe(TypeBuilder<Recorder>&) {}
    // Not owned. While it is null the callbacks are received and dropped.
    std::vector<std::string>* log = nullptr;
    void add(const std::string& s) {
        if (log) log->push_back(name() + ":" + s);
    }
    void onPointerDown(PointerEventData&) override { add("down"); }
    void onPointerUp(PointerEventData&) override { add("up"); }
    void onPointerClick(PointerEventData&) override { add("click"); }
    void onInitializePotentialDrag(PointerEventData&) override { add("init"); }
    void onBeginDrag(PointerEventData&) override { add("begin"); }
    void onDrag(PointerEventData&) override { add("drag"); }
    void onEndDrag(PointerEventData&) override { add("end"); }
};

class Thrower : public Component, public PointerClickHandler {
public:
    static void describe(TypeBuilder<Thrower>&) {}
    // Shares its click with a Button on the same object, so a test can see whether the throw stops
    // the other handler.
    void onPointerClick(PointerEventData&) override { throw std::runtime_error("boom"); }
};

class UiEventRoutingTest : public UiTest {
protected:
    // A button in the middle of the screen whose clicks are counted by name.
    Button& button(const std::string& name, GameObject& parent, Vec2 pos = {0, 0}, Vec2 size = {200, 200}) {
        UIImage& img = image(name, parent, pos, size);
        auto* b = img.gameObject().addComponent<Button>();
        // name is captured by value, because the listener runs after this call has returned, when
        // the argument behind the reference may be gone.
        b->onClick.addListener([this, name] { clicks.push_back(name); });
        return *b;
    }
    std::vector<std::string> clicks;
};

}  // namespace

TEST_F(UiEventRoutingTest, PressesReachTheTopmostElementThatTakesThem) {
    struct Case {
        const char* what;
        // Runs after the target exists, so what it adds to the canvas is a later sibling and lies
        // above the target unless the case moves it.
        std::function<void(GameObject& canvas, Button& target)> setup;
        std::vector<std::string> clicked;
        // Separate from clicked: an invisible cover swallows the click, yet the pointer is still
        // over the UI. It is false just where the canvas itself is disabled.
        bool overUi;
    };
    // A full-size canvas under `parent`, made after the target (so later in sibling order).
    auto nestedCanvas = [](GameObject& parent, std::int32_t order, bool overrideSorting) -> GameObject& {
        GameObject& g = element("nested", parent, {0, 0}, {0, 0});
        g.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
        auto* c = g.addComponent<Canvas>();
        c->sortingOrder = order;
        c->overrideSorting = overrideSorting;
        return g;
    };
    // Zero size with stretched anchors fills the parent. The alpha is 0 and the image blocks
    // presses all the same, since hits do not go by colour.
    auto cover = [](GameObject& parent) -> UIImage& {
        UIImage& c = image("cover", parent, {0, 0}, {0, 0});
        auto* rt = c.getComponent<RectTransform>();
        rt->setAnchors({0, 0}, {1, 1});
        c.color = Color{0, 0, 0, 0};  // invisible
        return c;
    };
    const Case cases[] = {
        {"nothing above", [](GameObject&, Button&) {}, {"target"}, true},
        {"an invisible full-screen image above blocks", [&](GameObject& cv, Button&) { cover(cv); }, {}, true},
        {"a disabled image does not", [&](GameObject& cv, Button&) { cover(cv).setEnabled(false); }, {"target"}, true},
        {"an inactive object does not", [&](GameObject& cv, Button&) { cover(cv).gameObject().setActive(false); },
         {"target"}, true},
        {"raycastTarget off does not", [&](GameObject& cv, Button&) { cover(cv).raycastTarget = false; }, {"target"},
         true},
        {"a group that does not block raycasts lets presses through",
         [&](GameObject& cv, Button&) {
             GameObject& holder = element("holder", cv, {0, 0}, {0, 0});
             holder.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
             holder.addComponent<CanvasGroup>()->blocksRaycasts = false;
             cover(holder);
         },
         {"target"}, true},
        {"an image drawn earlier (earlier sibling) lies below",
         [&](GameObject& cv, Button&) { cover(cv).transform().setAsFirstSibling(); }, {"target"}, true},
        {"a canvas with a higher sorting order is on top",
         [&](GameObject&, Button&) { cover(makeCanvas(5, "Top")); }, {}, true},
        {"a canvas with a lower sorting order is below, whatever the creation order",
         [&](GameObject&, Button&) { cover(makeCanvas(-5, "Below")); }, {"target"}, true},
        {"a nested canvas sorting on its own below takes presses at its own order",
         [&](GameObject& cv, Button&) { cover(nestedCanvas(cv, -5, true)); }, {"target"}, true},
        {"a nested canvas that does not sort on its own stays in its parent's order",
         [&](GameObject& cv, Button&) { cover(nestedCanvas(cv, -5, false)); }, {}, true},
        {"pressing the button's label clicks the button",
         [&](GameObject&, Button& t) {
             // The label is drawn over the button and is hit first. It has no click handler, so
             // the click goes up to the Button on its parent.
             auto* label = element("label", t.gameObject(), {0, 0}, {150, 40}).addComponent<Text>();
             label->text = "OK";
         },
         {"target"}, true},
        {"a non-interactable group above the button: no click, still blocks",
         [&](GameObject& cv, Button& t) {
             GameObject& g = element("group", cv, {0, 0}, {0, 0});
             g.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
             g.addComponent<CanvasGroup>()->interactable = false;
             // Moving the target under the group is what makes it non-interactable. Its own flag
             // stays as it was.
             t.transform().setParent(g.transform(), false);
         },
         {}, true},
        {"a button that is not interactable", [&](GameObject&, Button& t) { t.interactable = false; }, {}, true},
        {"a disabled canvas takes nothing", [&](GameObject& cv, Button&) { cv.getComponent<Canvas>()->setEnabled(false); },
         {}, false},
    };
    for (const Case& c : cases) {
        // Objects of the previous case must go, or a leftover such as the "Top" canvas at order 5
        // would block the following cases. clicks belongs to the fixture, so it is cleared
        // separately.
        Engine::reset();
        clicks.clear();
        GameObject& canvas = makeCanvas();
        Button& target = button("target", canvas);
        c.setup(canvas, target);
        Canvas::forceUpdateCanvases();
        tap({640, 360});
        EXPECT_EQ(clicks, c.clicked) << c.what;
        // The tap is over, so a mouse move and a frame put a hovering pointer at the same point
        // for the query below.
        Input::injectMouseMove(640, 360);
        frame();
        EXPECT_EQ(EventSystem::isPointerOverUI(), c.overUi) << c.what;
    }
}

TEST_F(UiEventRoutingTest, AClickNeedsPressAndReleaseOnTheSameElement) {
    GameObject& canvas = makeCanvas();
    button("left", canvas, {-300, 0});
    button("right", canvas, {300, 0});
    // The buttons are 200 wide around x 340 and 940, so they span 240 to 440 and 840 to 1040 and
    // do not overlap.
    Vec2 a{340, 360}, b{940, 360};

    press(a);
    moveTo(b);
    release(b);
    frame();
    EXPECT_TRUE(clicks.empty());

    // Leaving and coming back before the release still clicks.
    press(a);
    moveTo(b);
    moveTo(a);
    release(a);
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"left"});

    // A press that began on nothing never clicks what it is released on.
    clicks.clear();
    press({640, 700});
    moveTo(b);
    release(b);
    frame();
    EXPECT_TRUE(clicks.empty());

    // A cancelled touch (focus lost) never clicks.
    press(a);
    Input::injectFocusLost();
    frame();
    frame();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEventRoutingTest, PointerCallbacksArriveInOrder) {
    GameObject& canvas = makeCanvas();
    UIImage& img = image("knob", canvas, {0, 0}, {300, 300});
    std::vector<std::string> log;
    img.gameObject().addComponent<Recorder>()->log = &log;
    EventSystem::setDragThreshold(10);

    // Distances count from the press point with a threshold of 10: 5 units away nothing is sent,
    // 20 away begin and the first drag arrive together, and the next move adds one more drag.
    press({640, 360});
    moveTo({645, 360});  // under the drag threshold
    moveTo({660, 360});
    moveTo({680, 370});
    release({680, 370});
    // init comes with the press, before it is known whether a drag will follow. The click still
    // arrives after a drag, since press, drag and release all belong to knob, and it comes between
    // up and end.
    EXPECT_EQ(log, (std::vector<std::string>{"knob:down", "knob:init", "knob:begin", "knob:drag", "knob:drag",
                                             "knob:up", "knob:click", "knob:end"}));
}

TEST_F(UiEventRoutingTest, ADragTakenByAScrollViewCancelsTheButtonUnderIt) {
    GameObject& canvas = makeCanvas();
    UIImage& view = image("view", canvas, {0, 0}, {400, 200});
    auto* scroll = view.gameObject().addComponent<ScrollRect>();
    GameObject& content = element("content", view.gameObject(), {0, 0}, {400, 1000});
    // Pivot and anchors at the top edge let the 1000-high content hang from the top of the
    // 200-high view, which leaves 800 to scroll.
    content.getComponent<RectTransform>()->setPivot({0.5f, 1});
    content.getComponent<RectTransform>()->setAnchors({0.5f, 1}, {0.5f, 1});
    content.getComponent<RectTransform>()->setAnchoredPosition({0, 0});
    scroll->content = content.getComponent<RectTransform>();
    scroll->horizontal = false;
    // Without inertia the content rests where the pointer left it, so the distance can be checked
    // after a frame.
    scroll->inertia = false;
    Button& rowButton = button("row", content, {0, -100}, {380, 60});
    rowButton.getComponent<RectTransform>()->setAnchors({0.5f, 1}, {0.5f, 1});
    // Set again after the anchors, since the anchored position counts from them. The row's centre
    // lies 100 below the content's top, in the middle of the view.
    rowButton.getComponent<RectTransform>()->setAnchoredPosition({0, -100});
    GameObject& rowObject = rowButton.gameObject();
    Vec2 row = centreOf(rowObject);
    float before = content.getComponent<RectTransform>()->anchoredPosition().y;

    press(row);
    // The first move of 30 starts the drag, and the ScrollRect takes it from the button. The
    // second adds another 30, so the content moves by 30 although the pointer travelled 60.
    moveTo(row + Vec2{0, 30});
    moveTo(row + Vec2{0, 60});
    release(row + Vec2{0, 60});
    frame();
    EXPECT_TRUE(clicks.empty());
    // The content follows the pointer from where the drag began (past the drag threshold).
    EXPECT_NEAR(content.getComponent<RectTransform>()->anchoredPosition().y - before, 30, 1e-3f);

    // Without moving, the same press is a click.
    tap(centreOf(rowObject));
    // The row has moved up with the content, so its centre was looked up again. A single entry
    // also confirms that the drag left no click behind.
    EXPECT_EQ(clicks, std::vector<std::string>{"row"});
}

TEST_F(UiEventRoutingTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    GameObject& canvas = makeCanvas();
    Button& b = button("b", canvas);
    b.gameObject().addComponent<Thrower>();
    Log::clear();
    tap({640, 360});
    EXPECT_EQ(clicks, std::vector<std::string>{"b"});
    EXPECT_TRUE(Log::containsPart("Exception in ")) << "the throw is reported";
    EXPECT_TRUE(Log::containsPart("onPointerClick: boom"));
}

TEST_F(UiEventRoutingTest, PressesOutsideAClippedViewportMissItsContent) {
    GameObject& canvas = makeCanvas();
    UIImage& view = image("view", canvas, {0, 0}, {200, 100});
    view.raycastTarget = false;
    view.gameObject().addComponent<RectMask2D>();
    button("inside", view.gameObject(), {0, 0}, {150, 50});
    button("sticking out", view.gameObject(), {0, 150}, {150, 50});
    tap({640, 360});
    // (640, 510) is the centre of the second button, but the view ends at y 410, so the mask keeps
    // the press from reaching it.
    tap({640, 360 + 150});
    EXPECT_EQ(clicks, std::vector<std::string>{"inside"});
}
