// Layout groups and content size fitters: where children go and how big they get.
#include <string>
#include <vector>

#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using uitest::UiTest;

namespace {

class UiLayoutTest : public UiTest {
protected:
    // A 400 × 300 panel whose top-left corner is at screen (100, 600).
    GameObject& panel() {
        GameObject& canvas = makeCanvas();
        GameObject& p = element("panel", canvas, {0, 0}, {400, 300});
        auto* rt = p.getComponent<RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->setPivot({0, 1});
        rt->setAnchoredPosition({100, 600});
        return p;
    }
    // Children with preferred sizes.
    std::vector<RectTransform*> children(GameObject& parent, const std::vector<Vec2>& preferred) {
        std::vector<RectTransform*> out;
        for (std::size_t i = 0; i < preferred.size(); ++i) {
            GameObject& c = element("c" + std::to_string(i), parent, {0, 0}, {10, 10});
            auto* le = c.addComponent<LayoutElement>();
            le->preferredWidth = preferred[i].x;
            le->preferredHeight = preferred[i].y;
            out.push_back(c.getComponent<RectTransform>());
        }
        return out;
    }
    // A child's rectangle relative to the panel's top-left corner, y downwards.
    static Rect fromTopLeft(const RectTransform& rt) {
        Rect s = rt.screenRect();
        return {s.x - 100, 600 - s.yMax(), s.width, s.height};
    }
};

void expectRects(const std::vector<RectTransform*>& kids, const std::vector<Rect>& want, const char* what) {
    ASSERT_EQ(kids.size(), want.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Rect s = kids[i]->screenRect();
        Rect got{s.x - 100, 600 - s.yMax(), s.width, s.height};
        EXPECT_NEAR(got.x, want[i].x, 1e-3f) << what << " child " << i;
        EXPECT_NEAR(got.y, want[i].y, 1e-3f) << what << " child " << i;
        EXPECT_NEAR(got.width, want[i].width, 1e-3f) << what << " child " << i;
        EXPECT_NEAR(got.height, want[i].height, 1e-3f) << what << " child " << i;
    }
}

}  // namespace

TEST_F(UiLayoutTest, VerticalGroupStacksChildrenInsideThePadding) {
    GameObject& p = panel();
    auto* g = p.addComponent<VerticalLayoutGroup>();
    g->padding = RectOffset(10, 20, 30, 40);
    g->spacing = 5;
    g->childForceExpandHeight = false;
    auto kids = children(p, {{100, 50}, {120, 60}, {80, 40}});
    Canvas::forceUpdateCanvases();
    // Widths fill the padded width (controlled and expanded); heights are the preferred ones.
    expectRects(kids, {{10, 30, 370, 50}, {10, 85, 370, 60}, {10, 150, 370, 40}}, "vertical");

    // Without control the children keep their sizes; alignment places them.
    g->childControlWidth = false;
    g->childControlHeight = false;
    g->childAlignment = TextAnchor::LowerRight;
    for (auto* k : kids) k->setSizeDelta({50, 20});
    Canvas::forceUpdateCanvases();
    // Content: 20 + 5 + 20 + 5 + 20 = 70 high, ending at the bottom padding (300 - 40).
    expectRects(kids, {{330, 190, 50, 20}, {330, 215, 50, 20}, {330, 240, 50, 20}}, "vertical, lower right");

    // An inactive child or one that ignores layout takes no room.
    kids[1]->gameObject().setActive(false);
    kids[2]->gameObject().getComponent<LayoutElement>()->ignoreLayout = true;
    Canvas::forceUpdateCanvases();
    EXPECT_NEAR(fromTopLeft(*kids[0]).y, 240, 1e-3f);
}

TEST_F(UiLayoutTest, HorizontalGroupSharesSpareRoomAmongFlexibleChildren) {
    GameObject& p = panel();
    auto* g = p.addComponent<HorizontalLayoutGroup>();
    g->padding = RectOffset(10, 10, 10, 10);
    g->spacing = 20;
    g->childForceExpandWidth = false;
    g->childForceExpandHeight = false;
    auto kids = children(p, {{100, 50}, {60, 280}, {40, 30}});
    kids[1]->gameObject().getComponent<LayoutElement>()->flexibleWidth = 1;
    kids[2]->gameObject().getComponent<LayoutElement>()->flexibleWidth = 3;
    Canvas::forceUpdateCanvases();
    // Preferred 100 + 60 + 40 + 2 × 20 + 20 = 260 of 400: 140 spare, 35 and 105.
    expectRects(kids, {{10, 10, 100, 50}, {130, 10, 95, 280}, {245, 10, 145, 30}}, "horizontal flexible");

    // Too little room: sizes fall from preferred towards min (0 here) evenly.
    p.getComponent<RectTransform>()->setSizeDelta({130, 300});
    Canvas::forceUpdateCanvases();
    // Room for children: 130 - 20 - 40 = 70 of the 200 preferred.
    expectRects(kids, {{10, 10, 35, 50}, {65, 10, 21, 280}, {106, 10, 14, 30}}, "horizontal squeezed");
}

TEST_F(UiLayoutTest, GridPlacesCellsByConstraintAndCorner) {
    GameObject& p = panel();
    auto* g = p.addComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    g->padding = RectOffset(5, 5, 5, 5);
    g->constraint = GridConstraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 7; ++i) kids.push_back(element("cell" + std::to_string(i), p, {0, 0}, {1, 1}).getComponent<RectTransform>());
    Canvas::forceUpdateCanvases();
    std::vector<Rect> want;
    for (int i = 0; i < 7; ++i)
        want.push_back({5 + 110.0f * static_cast<float>(i % 3), 5 + 55.0f * static_cast<float>(i / 3), 100, 50});
    expectRects(kids, want, "three columns");

    // From the upper-right corner, filling columns first, centred in the panel.
    g->startCorner = GridCorner::UpperRight;
    g->startAxis = GridAxis::Vertical;
    g->constraint = GridConstraint::FixedRowCount;
    g->constraintCount = 2;
    g->childAlignment = TextAnchor::UpperCenter;
    Canvas::forceUpdateCanvases();
    // Four columns of two: 4 × 100 + 3 × 10 = 430 > 400 - 10, so it starts left of the padding.
    float start = 5 + (390.0f - 430) * 0.5f;
    for (int i = 0; i < 7; ++i) {
        int col = 3 - i / 2, row = i % 2;
        want[static_cast<std::size_t>(i)] = {start + 110.0f * static_cast<float>(col), 5 + 55.0f * static_cast<float>(row), 100, 50};
    }
    expectRects(kids, want, "upper right, vertical");

    // Flexible: as many columns as fit the width.
    g->constraint = GridConstraint::Flexible;
    g->startCorner = GridCorner::UpperLeft;
    g->startAxis = GridAxis::Horizontal;
    g->childAlignment = TextAnchor::UpperLeft;
    Canvas::forceUpdateCanvases();
    // (400 - 10 + 10) / 110 = 3.6: three columns.
    EXPECT_NEAR(fromTopLeft(*kids[2]).x, 5 + 220, 1e-3f);
    EXPECT_NEAR(fromTopLeft(*kids[3]).x, 5, 1e-3f);
    EXPECT_NEAR(fromTopLeft(*kids[3]).y, 5 + 55, 1e-3f);
    EXPECT_NEAR(fromTopLeft(*kids[6]).y, 5 + 110, 1e-3f);
}

TEST_F(UiLayoutTest, ContentSizeFitterGrowsAListWithItsRows) {
    GameObject& p = panel();
    auto* g = p.addComponent<VerticalLayoutGroup>();
    g->padding = RectOffset(0, 0, 8, 8);
    g->spacing = 4;
    g->childForceExpandHeight = false;
    p.addComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    auto kids = children(p, {{10, 30}, {10, 30}});
    Canvas::forceUpdateCanvases();
    EXPECT_NEAR(p.getComponent<RectTransform>()->rect().height, 8 + 30 + 4 + 30 + 8, 1e-3f);
    children(p, {{10, 30}});
    Canvas::forceUpdateCanvases();
    EXPECT_NEAR(p.getComponent<RectTransform>()->rect().height, 8 + 3 * 30 + 2 * 4 + 8, 1e-3f);
    // The top-left corner stayed where it was (pivot at the top).
    EXPECT_NEAR(p.getComponent<RectTransform>()->screenRect().yMax(), 600, 1e-3f);
}
