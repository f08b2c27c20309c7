// What the UI draws on a headless device: canvas and sibling order, group alpha, fill methods,
// clipping and text.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiPainter.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using uitest::UiTest;

namespace {

// One canvas unit is one pixel in these tests, and positions count from the centre at (160, 120).
// A 100 by 100 image at {0, 0} therefore covers x 110..210 and y 70..170, which is how the sample
// points below are found.
constexpr int kW = 320, kH = 240;

class UiDrawingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GraphicsOptions o;
        o.headless = true;
        o.width = kW;
        o.height = kH;
        graphics = Graphics::create(o);
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences a
        // null device.
        ASSERT_TRUE(graphics);
        // Must agree with the device's size, or the layout would no longer match the pixels that
        // are read back.
        Screen::setSize(kW, kH);
    }
    void TearDown() override {
        // The reverse of SetUp: the base class cleans up while the device still exists.
        UiTest::TearDown();
        graphics.reset();
    }
    // One frame drawn the way the render system draws it (world, then overlays).
    Image draw() {
        RenderSystem::renderFrame(*graphics);
        return graphics->readPixels();
    }
    // The pixel at a screen point (origin bottom-left).
    static Pixel at(const Image& img, int x, int y) { return img.at(x, kH - 1 - y); }

    std::unique_ptr<Graphics> graphics;
};

// Pixels nothing has drawn on read as opaque black, so kBlack doubles as the check that nothing
// was drawn there.
const Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kWhite{255, 255, 255, 255};

}  // namespace

TEST_F(UiDrawingTest, CanvasesBySortingOrderThenSiblingsInOrder) {
    GameObject& front = makeCanvas(0, "Front");
    image("red", front, {0, 0}, {100, 100}).color = Color::red();
    image("blue", front, {50, 0}, {100, 100}).color = Color::blue();
    GameObject& back = makeCanvas(-1, "Back");  // created later, drawn first
    UIImage& green = image("green", back, {0, 0}, {0, 0});
    // Anchors at opposite corners with a size of zero stretch the image over the whole canvas, so
    // green shows wherever nothing lies above it.
    green.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
    green.color = Color::green();

    Image img = draw();
    // Red covers x 110..210 and blue x 160..260. So 130 is red alone, 185 lies in the overlap and
    // 240 is blue alone.
    EXPECT_EQ(at(img, 130, 120), kRed);
    EXPECT_EQ(at(img, 185, 120), kBlue) << "the later sibling is on top";
    EXPECT_EQ(at(img, 240, 120), kBlue);
    EXPECT_EQ(at(img, 20, 20), kGreen);

    // The order is taken afresh at each draw, so changing the field is enough to bring green to
    // the front.
    back.getComponent<Canvas>()->sortingOrder = 1;
    img = draw();
    EXPECT_EQ(at(img, 130, 120), kGreen);
}

TEST_F(UiDrawingTest, ANestedCanvasDrawsAtItsOwnOrderOnlyWhenItSortsOnItsOwn) {
    GameObject& root = makeCanvas(0, "Root");
    image("red", root, {0, 0}, {100, 100}).color = Color::red();
    GameObject& nested = element("nested", root, {0, 0}, {0, 0});  // a later sibling than red
    nested.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
    auto* canvas = nested.addComponent<Canvas>();
    canvas->sortingOrder = -1;
    UIImage& green = image("green", nested, {0, 0}, {0, 0});
    green.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
    green.color = Color::green();

    Image img = draw();
    EXPECT_EQ(at(img, 160, 120), kGreen) << "without overrideSorting: the root's order, as a later sibling";
    canvas->overrideSorting = true;
    img = draw();
    EXPECT_EQ(at(img, 160, 120), kRed) << "at order -1, below the root canvas";
    EXPECT_EQ(at(img, 20, 20), kGreen) << "drawn once, in its own pass";
    // Red and green, once each. A count of 3 would mean that the nested canvas was drawn in the
    // root's pass as well as its own.
    EXPECT_EQ(UiSystem::drawnGraphics(), 2u);
}

TEST_F(UiDrawingTest, GroupAlphaMultipliesAndDisabledOrInactiveDrawNothing) {
    GameObject& canvas = makeCanvas();
    GameObject& group = element("group", canvas, {-80, 0}, {60, 60});
    group.addComponent<CanvasGroup>()->alpha = 0.5f;
    image("half", group, {0, 0}, {60, 60});
    UIImage& off = image("disabled", canvas, {0, 0}, {60, 60});
    off.setEnabled(false);
    image("inactive", canvas, {80, 0}, {60, 60}).gameObject().setActive(false);
    UIImage& tinted = image("tinted", canvas, {0, 80}, {60, 40});
    tinted.color = Color{1, 1, 1, 0.25f};

    Image img = draw();
    Pixel half = at(img, 80, 120);
    // White at alpha 0.5 over black gives 127.5. The tolerance of 2 allows for rounding in the
    // blend.
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.r, half.g);
    EXPECT_EQ(at(img, 160, 120), kBlack);
    EXPECT_EQ(at(img, 240, 120), kBlack);
    // The image's own alpha counts in the same way as a group's: 0.25 of 255 is about 64.
    EXPECT_NEAR(at(img, 160, 200).r, 64, 2);
    // Only "half" and "tinted" are counted. The disabled and inactive images must be skipped, not
    // drawn invisibly, which the black pixels alone could not show.
    EXPECT_EQ(UiSystem::drawnGraphics(), 2u);
}

TEST_F(UiDrawingTest, FilledImagesDrawTheirShare) {
    struct Row {
        const char* what;
        FillMethod method;
        // What a number means depends on the method: 0 is the left for Horizontal, the bottom for
        // Vertical, Radial180 and Radial360, and the bottom-left corner for Radial90. For
        // Radial360, 2 is the top.
        int origin;
        // Chooses the side the sweep goes to. A quarter from the top covers the upper right when
        // clockwise, with (185, 145) filled, and the upper left otherwise, with (135, 145) filled.
        bool clockwise;
        // The share of the image or of the sweep. Vertical at 0.25 fills y 70..95, so y 80 is
        // white and y 110 black. Radial360 at 0.75, clockwise from the bottom, passes the left,
        // the top and the right and leaves the lower right quarter, where (185, 95) lies.
        float amount;
        std::vector<std::pair<int, int>> filled, empty;  // screen points
    };
    // The image covers x 110..210, y 70..170 (centre 160, 120).
    const Row rows[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.5f, {{130, 120}}, {{190, 120}}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.5f, {{190, 120}}, {{130, 120}}},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.25f, {{160, 80}}, {{160, 110}, {160, 160}}},
        {"radial 360 from the top, clockwise", FillMethod::Radial360, 2, true, 0.25f, {{185, 145}},
         {{135, 145}, {185, 95}, {135, 95}}},
        {"radial 360 from the top, counter-clockwise", FillMethod::Radial360, 2, false, 0.25f, {{135, 145}},
         {{185, 145}, {135, 95}}},
        {"radial 360 three quarters", FillMethod::Radial360, 0, true, 0.75f, {{135, 95}, {135, 145}, {185, 145}},
         {{185, 95}}},
        {"radial 90 from the bottom-left corner", FillMethod::Radial90, 0, true, 0.5f, {{120, 160}}, {{200, 80}}},
        {"radial 180 from the bottom edge", FillMethod::Radial180, 0, true, 0.5f, {{130, 100}}, {{190, 100}}},
        {"nothing", FillMethod::Radial360, 0, true, 0, {}, {{160, 120}, {130, 100}}},
    };
    GameObject& canvas = makeCanvas();
    UIImage& img = image("cover", canvas, {0, 0}, {100, 100});
    img.type = ImageType::Filled;
    // One image serves all the rows, so each round sets every fill property; one left out would
    // carry over from the row before.
    for (const Row& r : rows) {
        img.fillMethod = r.method;
        img.fillOrigin = r.origin;
        img.fillClockwise = r.clockwise;
        img.setFillAmount(r.amount);
        Image pic = draw();
        for (auto [x, y] : r.filled) EXPECT_EQ(at(pic, x, y), kWhite) << r.what << " at " << x << "," << y;
        for (auto [x, y] : r.empty) EXPECT_EQ(at(pic, x, y), kBlack) << r.what << " at " << x << "," << y;
    }
}

TEST_F(UiDrawingTest, MasksAndScrollViewsClipTheirChildren) {
    GameObject& canvas = makeCanvas();
    UIImage& view = image("viewport", canvas, {0, 0}, {100, 100});
    // The viewport itself is fully transparent, so only its clipping can show. A viewport that
    // draws nothing visible must still clip.
    view.color = Color{0, 0, 0, 0};
    auto* scroll = view.gameObject().addComponent<ScrollRect>();
    UIImage& row = image("row", view.gameObject(), {0, 0}, {300, 40});
    row.color = Color::red();
    scroll->content = row.getComponent<RectTransform>();

    Image img = draw();
    EXPECT_EQ(at(img, 160, 120), kRed);
    // The row is 300 wide and covers x 10..310, so this point is inside the row and black only
    // because of the clip.
    EXPECT_EQ(at(img, 60, 120), kBlack) << "outside the viewport";
    // These two points lie on either side of the viewport's right edge at x 210, so a clip that is
    // off by more than a pixel is caught.
    EXPECT_EQ(at(img, 209, 120), kRed);
    EXPECT_EQ(at(img, 211, 120), kBlack);

    scroll->setEnabled(false);  // nothing clips any more
    img = draw();
    EXPECT_EQ(at(img, 60, 120), kRed);
}

TEST_F(UiDrawingTest, TextDrawsVietnameseAndIsRasterisedOnlyWhenItChanges) {
    GameObject& canvas = makeCanvas();
    GameObject& holder = element("label", canvas, {0, 0}, {300, 60});
    auto* text = holder.addComponent<Text>();
    text->color = Color::white();
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleCenter;
    text->text = "Việt";
    // Measuring follows the current text at once, without a draw in between.
    float shortWidth = text->preferredWidth();
    text->text = "Tiếng Việt có dấu";
    float longWidth = text->preferredWidth();
    EXPECT_GT(shortWidth, 10);
    EXPECT_GT(longWidth, shortWidth * 2);
    EXPECT_GT(text->preferredHeight(), 15);

    Image img = draw();
    std::size_t ink = 0;
    // The loops cover exactly the label's 300 by 60 box around the centre. Any pixel that is not
    // black counts as ink, soft glyph edges included.
    for (int y = 90; y < 150; ++y)
        for (int x = 10; x < 310; ++x) ink += at(img, x, y) == kBlack ? 0 : 1;
    EXPECT_GT(ink, 200u);
    EXPECT_EQ(at(img, 5, 5), kBlack) << "nothing outside the label";

    // The counter is shared by all texts and keeps running through the process, so only
    // differences mean anything.
    std::uint64_t before = TextBase::rasterizations();
    for (int i = 0; i < 3; ++i) draw();
    holder.transform().setLocalScale({1.5f, 1.5f, 1});  // zooming stretches the cached picture
    draw();
    EXPECT_EQ(TextBase::rasterizations(), before);
    text->text = "Xin chào";
    draw();
    // The new text fits on one line, so it costs exactly one.
    EXPECT_EQ(TextBase::rasterizations(), before + 1);

    // Wrapping: a narrow label breaks the words over lines and grows taller.
    holder.transform().setLocalScale({1, 1, 1});
    float oneLine = text->preferredHeight();
    holder.getComponent<RectTransform>()->setSizeDelta({40, 60});
    // The two words now take two lines. The bound is 1.8 rather than 2 because line spacing need
    // not make two lines exactly twice as tall as one.
    EXPECT_GT(text->preferredHeight(), oneLine * 1.8f);
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    // Without wrapping, the narrow box no longer matters, so the height returns to exactly that of
    // one line.
    EXPECT_EQ(text->preferredHeight(), oneLine);
}

TEST_F(UiDrawingTest, RichTextColoursAndBoldensItsTagsAndShowsOtherAnglesAsWritten) {
    GameObject& canvas = makeCanvas();
    GameObject& holder = element("label", canvas, {0, 0}, {300, 60});
    auto* text = holder.addComponent<Text>();
    text->color = Color::white();
    text->fontSize = 24;
    text->alignment = TextAnchor::MiddleCenter;
    // Markup takes no room; other tags, and markup with richText off, are text.
    struct Case { const char* marked; const char* plain; bool rich; };
    for (const Case& c : {Case{"<color=black>See</color> Terms", "See Terms", true},
                          Case{"<color=#FF0000>A</color><b></b>B", "AB", true},
                          Case{"Hello/<2>", "Hello/<2>", true}, Case{"a </b> b", "a </b> b", true},
                          Case{"<b>x</b>", "<b>x</b>", false}}) {
        // Set before either width is measured, so both texts are read under the same rule.
        text->richText = c.rich;
        text->text = c.plain;
        float plain = text->preferredWidth();
        text->text = c.marked;
        EXPECT_FLOAT_EQ(text->preferredWidth(), plain) << c.marked;
    }
    text->richText = true;
    text->text = "<color=#FF0000>WWWW</color>WWWW";
    Image img = draw();
    std::size_t red = 0, white = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 10; x < 310; ++x) {
            Pixel p = at(img, x, y);
            // Blended glyph edges fall between the two sets of limits and count as neither, so
            // both tallies come from solid strokes in the right colour.
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(red, 50u);
    EXPECT_GT(white, 50u);
}

// Plain upright rectangles on the headless device are blended straight into the frame: the pixels
// must be those of the two triangles they replace, fractional corners, edges off the screen,
// clipping and many colours included. (The kept rectangles a window's renderer copies from are not
// reached headless; no test draws them.)
TEST_F(UiDrawingTest, PlainRectanglesDrawTheTrianglesPixels) {
    struct Case { Rect r; Color c; bool clip; };
    const Case cases[] = {
        {{10.3f, 20.6f, 240.1f, 160.4f}, Color(0.1f, 0.2f, 0.8f, 0.5f), false},
        {{-15.7f, -8.2f, 120.9f, 90.5f}, Color(1, 0.5f, 0, 1), false},
        {{250.5f, 200.5f, 100, 80}, Color(0, 0, 0, 0.3f), false},
        {{40, 30, 200, 150}, Color(0.9f, 0.9f, 0.2f, 0.7f), true},
        {{0, 0, float(kW), float(kH)}, Color(0, 0, 0, 0.5f), false},
        {{5.9f, 5.9f, 0.6f, 30}, Color(1, 1, 1, 1), false},  // narrower than a pixel's edge to edge
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The byte a becomes a / 255, and the rectangle moves right with it: from x 4.5 for 1 to x
    // 258.5 for 255, which ends at 295.5 and still fits the 320 wide frame.
    for (int a : {1, 2, 127, 128, 129, 254, 255})  // rounding at every step of alpha that matters
        all.push_back({{3.5f + a, 7, 37, 150}, Color(0.3f, 0.95f, 0.55f, a / 255.0f), false});
    auto background = [&] {
        // A gradient under every case, so blending shows.
        graphics->clear({0, 0, 0, 255});
        // Blocks of 8 by 8 whose red grows with x and green with y. Blue uses x + y, which can
        // pass 255, so the mask wraps it: 312 + 232 = 544 becomes 32.
        for (int y = 0; y < kH; y += 8)
            for (int x = 0; x < kW; x += 8)
                graphics->fillRect(float(x), float(y), 8, 8,
                                   {std::uint8_t(x * 255 / kW), std::uint8_t(y * 255 / kH), std::uint8_t((x + y) & 255), 255});
    };
    for (int round = 0; round < 2; ++round) {  // twice: nothing kept from the first round may change the second
        for (const Case& k : all) {
            // The corners go around the outline, as a fan needs: its two triangles share the first
            // corner. In a crossed order they would not cover the rectangle.
            const std::array<Vec2, 4> corners = {Vec2{k.r.xMin(), k.r.yMin()}, Vec2{k.r.xMin(), k.r.yMax()},
                                                 Vec2{k.r.xMax(), k.r.yMax()}, Vec2{k.r.xMax(), k.r.yMin()}};
            const Vec2 uvs[4] = {};
            Image viaTriangles, viaCopy;
            for (bool triangles : {true, false}) {
                // Repainted before each of the two drawings, so both blend over the same pixels
                // and the second does not land on the first.
                background();
                UiPainter painter;
                painter.begin(*graphics);
                // This clip lies wholly inside the one rectangle that uses it, so all four visible
                // edges come from the clip, each at half a pixel.
                if (k.clip) painter.pushClip({60.5f, 50.5f, 100, 70});
                if (triangles) painter.fan(nullptr, corners.data(), uvs, 4, k.c);
                else painter.quad(nullptr, corners, 0, 0, 1, 1, k.c);
                painter.end();
                (triangles ? viaTriangles : viaCopy) = graphics->readPixels();
            }
            std::size_t differ = 0;
            // Four bytes per pixel, of which red, green and blue are compared and alpha is left
            // out. The match has to be exact, with no tolerance.
            for (std::size_t i = 0; i < viaCopy.rgba.size(); i += 4)
                for (std::size_t c = 0; c < 3; ++c) differ += viaCopy.rgba[i + c] != viaTriangles.rgba[i + c];
            EXPECT_EQ(differ, 0u) << "rectangle at " << k.r.x << "," << k.r.y << " size " << k.r.width << "x"
                                  << k.r.height << (k.clip ? ", clipped" : "") << ", round " << round;
        }
    }
}

// A wrapped label growing a character at a time (dialogue typing) rasterises only the line that
// changed; the lines kept draw as a label drawn from scratch does, and a change of size or face
// makes every line afresh.
TEST_F(UiDrawingTest, AGrowingLabelRasterisesOnlyTheLinesThatChanged) {
    GameObject& canvas = makeCanvas();
    // Both labels get the same place, size and style, so their pictures can be compared byte for
    // byte.
    auto label = [&](const char* name) {
        GameObject& holder = element(name, canvas, {0, 0}, {200, 200});
        auto* t = holder.addComponent<Text>();
        t->color = Color::white();
        t->fontSize = 18;
        t->alignment = TextAnchor::UpperLeft;
        return t;
    };
    Text* typed = label("typed");
    const std::string line = "Xin chào, đây là một dòng khá dài được gõ từng chữ một";
    // substr counts bytes, not letters. With precomposed UTF-8 letters, 30 bytes end after "dò"
    // and the 31st adds the "n", so neither cut splits a letter.
    typed->text = line.substr(0, 30);
    // The first draw rasterises every line, so the count taken next covers only what the added
    // letter costs.
    draw();
    const std::uint64_t before = TextBase::rasterizations();
    typed->text = line.substr(0, 31);  // the last line grows
    Image grown = draw();
    EXPECT_EQ(TextBase::rasterizations(), before + 1) << "the lines before the last are kept";

    // The typed label must be out of the picture, or the two would be drawn over each other and
    // the comparison would mean nothing.
    typed->gameObject().setActive(false);
    Text* fresh = label("fresh");
    fresh->text = line.substr(0, 31);
    // Equal frames show that the lines kept from the earlier draw look the same as the lines of a
    // label that never grew.
    EXPECT_EQ(draw().rgba, grown.rgba);

    // Taken after the fresh label's first draw, so the lines rasterised there are not counted
    // again.
    const std::uint64_t mid = TextBase::rasterizations();
    fresh->fontSize = 20;
    draw();
    EXPECT_GE(TextBase::rasterizations(), mid + 2) << "a new size draws every line again (two or more)";
}
