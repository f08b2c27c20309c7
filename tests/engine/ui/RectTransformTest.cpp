// Rectangles from anchors, pivots and sizes under a scaled canvas; direct Transform moves; point
// conversions.
#include <cmath>
#include <functional>

#include "engine/data/SceneManager.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using uitest::UiTest;

namespace {

// Each side is compared on its own, so a failure names the wrong one. The tolerance of 0.02 pixels
// absorbs float rounding from the scale factor.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    const float eps = 0.02f;
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.width, want.width, eps) << what;
    EXPECT_NEAR(got.height, want.height, eps) << what;
}

class UiRectTransformTest : public UiTest {};

}  // namespace

TEST_F(UiRectTransformTest, ScaleFactorFollowsTheScalerMode) {
    struct Row {
        ScaleMode mode;
        ScreenMatchMode match;
        float matchValue;
        int w, h;
        float want;
    };
    // These are about 0.533 and 0.711. A match value of 0 takes the width ratio, 1 the height
    // ratio, and 0.5 their geometric mean, about 0.616. Expand takes the smaller ratio and Shrink
    // the larger. At 2340x1080 the ratios are 1.21875 and 1, so the 0.5 row gives about 1.104.
    const float r43w = 1024.0f / 1920, r43h = 768.0f / 1080;
    const Row rows[] = {
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1024, 768, r43w},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, 1024, 768, r43h},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1024, 768, std::sqrt(r43w * r43h)},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 2340, 1080, std::sqrt(2340.0f / 1920)},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 1024, 768, r43w},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, 1024, 768, r43h},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 2340, 1080, 1.0f},
        {ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, 2340, 1080, 2.0f},
    };
    for (const Row& r : rows) {
        CanvasScaler s;
        s.uiScaleMode = r.mode;
        s.referenceResolution = {1920, 1080};
        s.screenMatchMode = r.match;
        s.matchWidthOrHeight = r.matchValue;
        // Set for every row, though just the ConstantPixelSize row expects 2; the other rows show
        // that the screen-size modes ignore it.
        s.scaleFactor = 2;
        EXPECT_NEAR(s.computeScale(static_cast<float>(r.w), static_cast<float>(r.h), 96), r.want, 1e-4f)
            << r.w << "x" << r.h << " mode " << static_cast<int>(r.mode) << "/" << static_cast<int>(r.match);
    }
    // Nonsense settings never give a zero or negative scale.
    CanvasScaler bad;
    bad.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // A zero reference width would make the width ratio a division by zero, so the scale falls
    // back to 1.
    bad.referenceResolution = {0, 1080};
    EXPECT_EQ(bad.computeScale(1024, 768, 96), 1.0f);
    bad.uiScaleMode = ScaleMode::ConstantPixelSize;
    bad.scaleFactor = -3;
    EXPECT_EQ(bad.computeScale(1024, 768, 96), 1.0f);
}

// Elements of a 16:9 reference layout on a 4:3 and a 19.5:9 screen.
TEST_F(UiRectTransformTest, RectsFromAnchorsPivotAndSizeOnDifferentScreens) {
    struct Element {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        // The expected screen rectangle from the screen size and the scale factor.
        std::function<Rect(float W, float H, float k)> want;
    };
    // Anchored edges scale with the screen, while sizes and offsets scale with k. In the last row
    // the width is half of W and the height is H - 100k. Its pivot rests at 0.75 of H, and three
    // quarters of the height lie below it, so the bottom is 0.75H - 0.75(H - 100k) = 75k.
    // Horizontally the anchor and pivot terms cancel and leave the 15k offset.
    const Element elements[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0},
         [](float W, float H, float k) { return Rect{W / 2 - 100 * k, H / 2 - 50 * k, 200 * k, 100 * k}; }},
        {"top-left", {0, 1}, {0, 1}, {0, 1}, {300, 80}, {20, -20},
         [](float, float H, float k) { return Rect{20 * k, H - 100 * k, 300 * k, 80 * k}; }},
        {"inset stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0},
         [](float W, float H, float k) { return Rect{20 * k, 20 * k, W - 40 * k, H - 40 * k}; }},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 10},
         [](float W, float, float k) { return Rect{0, 10 * k, W, 120 * k}; }},
        {"right middle", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {100, 100}, {-10, 30},
         [](float W, float H, float k) { return Rect{W - 110 * k, H / 2 - 20 * k, 100 * k, 100 * k}; }},
        {"half width, offset pivot", {0, 0}, {0.5f, 1}, {0.25f, 0.75f}, {0, -100}, {15, 0},
         [](float W, float H, float k) { return Rect{15 * k, 75 * k, W / 2, H - 100 * k}; }},
    };
    const int screens[][2] = {{1024, 768}, {2340, 1080}};
    for (auto& screen : screens) {
        // Each screen size starts from an empty scene, so the lookups by name below cannot meet
        // elements laid out for the previous size.
        Engine::reset();
        Screen::setSize(screen[0], screen[1]);
        GameObject& canvas = makeCanvas();
        auto* scaler = canvas.addComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        scaler->matchWidthOrHeight = 0.5f;
        for (const Element& e : elements) {
            auto* rt = createUiObject(e.name, &canvas.transform()).getComponent<RectTransform>();
            rt->setAnchors(e.anchorMin, e.anchorMax);
            rt->setPivot(e.pivot);
            rt->setSizeDelta(e.sizeDelta);
            rt->setAnchoredPosition(e.anchoredPosition);
        }
        // All elements are placed first and laid out in one pass; the scale factor and rectangles
        // are read after it.
        Canvas::forceUpdateCanvases();
        float W = static_cast<float>(screen[0]), H = static_cast<float>(screen[1]);
        float k = canvas.getComponent<Canvas>()->scaleFactor();
        // The canvas must take its factor from the scaler, since every expectation below is built
        // on k.
        EXPECT_NEAR(k, scaler->computeScale(W, H, 96), 1e-6f);
        // The root canvas fills the screen with its origin at the lower-left corner, which is why
        // the expected rectangles measure y upwards.
        expectRect(canvas.getComponent<RectTransform>()->screenRect(), {0, 0, W, H}, "canvas");
        for (const Element& e : elements) {
            auto* rt = canvas.transform().find(e.name)->gameObject().getComponent<RectTransform>();
            std::string what = std::string(e.name) + " on " + std::to_string(screen[0]) + "x" + std::to_string(screen[1]);
            Rect want = e.want(W, H, k);
            expectRect(rt->screenRect(), want, what);
            // The pivot is the Transform's position; canvas space is screen space over k.
            Vec3 p = rt->transform().position();
            // For the top-left element the pivot is (0, 1), so its Transform sits on the left edge
            // at y + height, not at the centre.
            EXPECT_NEAR(p.x, want.x + want.width * e.pivot.x, 0.02f) << what;
            EXPECT_NEAR(p.y, want.y + want.height * e.pivot.y, 0.02f) << what;
            expectRect(rt->canvasRect(), {want.x / k, want.y / k, want.width / k, want.height / k}, what + " (canvas)");
        }
    }
}

TEST_F(UiRectTransformTest, OffsetsMoveOneCornerAndKeepTheOther) {
    GameObject& canvas = makeCanvas();
    auto* rt = createUiObject("panel", &canvas.transform()).getComponent<RectTransform>();
    rt->setAnchors({0, 0}, {1, 1});
    rt->setSizeDelta({0, 0});
    // With fully stretched anchors, offsetMin is measured from the parent's lower-left corner and
    // offsetMax from its upper-right one. Negative maximum offsets therefore move inwards: the
    // width is 1280 - 10 - 30 = 1240 and the height 720 - 20 - 40 = 660.
    rt->setOffsetMin({10, 20});
    rt->setOffsetMax({-30, -40});
    Canvas::forceUpdateCanvases();
    expectRect(rt->screenRect(), {10, 20, 1280 - 40, 720 - 60}, "offsets");
    EXPECT_EQ(rt->offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rt->offsetMax(), (Vec2{-30, -40}));
    // Moving the lower-left corner again leaves the upper-right one in place.
    rt->setOffsetMin({0, 0});
    // No canvas update comes between the setter and this read, so the rectangle has to reflect the
    // new offset at once.
    expectRect(rt->screenRect(), {0, 0, 1280 - 30, 720 - 40}, "offsetMin only");

    // The inset fixes just the vertical axis: the top is 720 - 5 = 715 and the bottom 715 - 50 =
    // 665. The horizontal stretch, still ending 30 short of the right edge, stays as it was.
    rt->setInsetAndSizeFromParentEdge(RectEdge::Top, 5, 50);
    expectRect(rt->screenRect(), {0, 720 - 55, 1280 - 30, 50}, "top edge inset");
}

TEST_F(UiRectTransformTest, DirectTransformMovesAreKeptAndParentResizesKeepTheOffset) {
    GameObject& canvas = makeCanvas();
    auto* corner = createUiObject("corner", &canvas.transform()).getComponent<RectTransform>();
    corner->setAnchors({1, 1}, {1, 1});
    corner->setSizeDelta({50, 50});
    corner->setAnchoredPosition({-40, -40});
    Canvas::forceUpdateCanvases();
    // The anchor is the corner (1280, 720), so an offset of -40 on both axes puts the centred
    // pivot at (1240, 680).
    EXPECT_EQ(corner->transform().position(), (Vec3{1240, 680, 0}));

    // Code places the element by its Transform (a floating number at a screen point).
    corner->transform().setPosition({1000, 600, 0});
    // The anchored position is worked back from the Transform: 1000 - 1280 = -280 and 600 - 720 =
    // -120. It is already right before the next canvas update.
    EXPECT_EQ(corner->anchoredPosition(), (Vec2{-280, -120}));
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(corner->transform().position(), (Vec3{1000, 600, 0}));  // the UI pass keeps it

    // A bigger screen: the element keeps its distance from the top-right corner.
    Screen::setSize(1920, 1080);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(corner->anchoredPosition(), (Vec2{-280, -120}));
    // The corner is now (1920, 1080), and adding the kept offset gives 1920 - 280 = 1640 and 1080
    // - 120 = 960.
    EXPECT_EQ(corner->transform().position(), (Vec3{1640, 960, 0}));
}

TEST_F(UiRectTransformTest, ElementsFromSceneDataUseTheirAnchoredPosition) {
    ASSERT_TRUE(SceneManager::loadSceneFromJson(R"({"objects": [
        {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
         "children": [
           {"name": "bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
              "pivot": [0.5, 1], "sizeDelta": [0, 80], "anchoredPosition": [0, -10]}]},
           {"name": "placed", "transform": {"position": [30, 40]},
            "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}]}
         ]}
    ]})"));
    Canvas::forceUpdateCanvases();
    auto* bar = GameObject::find("Canvas/bar")->getComponent<RectTransform>();
    // The pivot is on the top edge, which lies 10 below the screen top at 710; the 80 units of
    // height then put the bottom at 630.
    expectRect(bar->screenRect(), {0, 720 - 90, 1280, 80}, "bar");
    // A Transform placed in data is kept: its anchored position follows from it.
    auto* placed = GameObject::find("Canvas/placed")->getComponent<RectTransform>();
    EXPECT_EQ(placed->anchoredPosition(), (Vec2{30, 40}));
    // No anchors are given in the data, so the element hangs from the canvas centre: 640 + 30 and
    // 360 + 40.
    EXPECT_EQ(placed->transform().position(), (Vec3{670, 400, 0}));
}

TEST_F(UiRectTransformTest, ScreenPointsConvertThroughRotationAndScale) {
    GameObject& canvas = makeCanvas();
    canvas.addComponent<CanvasScaler>()->scaleFactor = 2;
    GameObject& g = element("dial", canvas, {100, 50}, {80, 40});
    // The quarter turn swaps the sides on screen, so mixing up the order of rotation, scale and
    // canvas factor would show in the points below.
    g.transform().setLocalEulerAngles({0, 0, 90});
    g.transform().setLocalScale({1.5f, 1.5f, 1});
    Canvas::forceUpdateCanvases();
    auto* rt = g.getComponent<RectTransform>();

    // The pivot sits at (640 + 200, 360 + 100); a local point (10, 0) lies 10 × 1.5 × 2 pixels
    // above it after the quarter turn.
    Vec2 screen = RectTransformUtility::localPointToScreenPoint(*rt, {10, 0});
    EXPECT_NEAR(screen.x, 840, 1e-3f);
    EXPECT_NEAR(screen.y, 490, 1e-3f);
    Vec2 back;
    ASSERT_TRUE(RectTransformUtility::screenPointToLocalPointInRectangle(*rt, screen, back));
    EXPECT_NEAR(back.x, 10, 1e-3f);
    EXPECT_NEAR(back.y, 0, 1e-3f);
    // The rotated rectangle: 40 × 1.5 × 2 = 120 pixels wide on screen, 240 tall.
    EXPECT_TRUE(RectTransformUtility::rectangleContainsScreenPoint(*rt, {840 + 55, 460 + 110}));
    EXPECT_FALSE(RectTransformUtility::rectangleContainsScreenPoint(*rt, {840 + 65, 460}));

    Canvas* c = canvas.getComponent<Canvas>();
    // Canvas points are counted from the canvas centre in unscaled units: (840 - 640) / 2 = 100
    // and (460 - 360) / 2 = 50. The reverse takes -320 × 2 + 640 to 0.
    EXPECT_EQ(c->screenToCanvasPoint({840, 460}), (Vec2{100, 50}));
    EXPECT_EQ(c->canvasToScreenPoint({-320, -180}), (Vec2{0, 0}));

    // A zero scale maps nothing.
    g.transform().setLocalScale({0, 1, 1});
    // With the x scale at zero all local x values land on one line, so there is no inverse and the
    // call must report failure.
    EXPECT_FALSE(RectTransformUtility::screenPointToLocalPointInRectangle(*rt, screen, back));
}

TEST_F(UiRectTransformTest, ClonesKeepThePlacementTheyWereGiven) {
    GameObject& canvas = makeCanvas();
    GameObject& original = element("floatText", canvas, {100, 50}, {80, 30});
    original.getComponent<RectTransform>()->setAnchors({0, 0}, {0, 0});
    // Set again after the anchors move to the lower-left corner, so that at scale 1 the anchored
    // position and the screen position are the same numbers.
    original.getComponent<RectTransform>()->setAnchoredPosition({100, 50});

    // With false as the last argument the clone keeps its placement relative to the parent, so
    // both readings match the original without a canvas update.
    GameObject* same = instantiate(original, &canvas.transform(), false);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->getComponent<RectTransform>()->anchoredPosition(), (Vec2{100, 50}));
    EXPECT_EQ(same->transform().position(), (Vec3{100, 50, 0}));

    // Spawned at a screen point (a pool handing out floating numbers).
    GameObject* placed = instantiate(original, Vec3{300, 200, 0}, Quat::identity(), &canvas.transform());
    ASSERT_NE(placed, nullptr);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(placed->transform().position(), (Vec3{300, 200, 0}));
    // The given point replaces the original's placement, and the anchored position has to follow
    // it or the layout pass would pull the clone back to (100, 50).
    EXPECT_EQ(placed->getComponent<RectTransform>()->anchoredPosition(), (Vec2{300, 200}));
}
