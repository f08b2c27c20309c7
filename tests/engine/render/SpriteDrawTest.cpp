/*
 * Renders sprites and text into a small headless frame and checks the pixels that come out. The
 * fixture writes its own pictures to a temporary folder, points the engine at it, then creates a
 * graphics device and a camera. Tests build objects, change their properties and call frame(),
 * which draws once and reads the image back. A world point lands at column 50 + 100 * x and row 50
 * - 100 * y, so expected pixels can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

const Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBack{0, 0, 0, 255};

// Callers may name a folder that does not exist yet. The stream is a temporary, so the file is
// closed and complete on return.
void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string square(const char* colour, int w, int h) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + colour + "\"/></svg>";
}

// A 100 x 100 headless frame with a camera that shows 1 x 1 world units (100 pixels per unit),
// centred on the origin, over a black background.
class SpriteDraw : public testing::Test {
protected:
    // A failed ASSERT_TRUE in here skips the test body but not TearDown(), which must therefore
    // cope with a null g_.
    void SetUp() override {
        root_ = basekeep_test::makeTempDir("sprite_draw");
        fs::create_directories(root_ / "fonts");
        writeText(root_ / "sprites/red.svg", square("#ff0000", 50, 50));
        writeText(root_ / "sprites/blue.svg", square("#0000ff", 50, 50));
        // Left half red, right half blue: shows flips and turns.
        writeText(root_ / "sprites/halves.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="20" height="20" fill="#ff0000"/><rect x="20" width="20" height="20" fill="#0000ff"/></svg>)");
        writeText(root_ / "sprites/corner.svg", square("#00ff00", 20, 20));
        // This file beside the picture moves the pivot to a corner; the sprites without one are
        // pivoted at their centre.
        writeText(root_ / "sprites/corner.json", R"({"pivot": [0, 0]})");
        fs::copy_file(fs::path(BASEKEEP_SOURCE_ASSETS) / "fonts/DejaVuSans.ttf", root_ / "fonts/DejaVuSans.ttf");
        Paths::setAssetsRoot(root_);
        Engine::reset();
        RenderSystem::registerTypes();
        SortingLayers::setLayers({"Back", "Default", "Front"});
        GraphicsOptions o;
        o.headless = true;
        o.width = o.height = 100;
        g_ = Graphics::create(o);
        ASSERT_TRUE(g_);
        GameObject& cam = GameObject::create("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        camera_ = cam.addComponent<Camera>();
        // Half the height of the view: 0.5 above and 0.5 below the centre make 1 unit over 100
        // rows.
        camera_->orthographicSize = 0.5f;
        camera_->backgroundColor = Color::black();
    }
    void TearDown() override {
        Engine::reset();  // renderers and their textures go before the device
        g_.reset();
        // The layer list and the assets root are static state that the next test in the process
        // would inherit.
        SortingLayers::setLayers({});
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    }

    // One name serves for both the object and its picture, so "red" shows sprites/red.svg. The
    // renderer belongs to its object, so the reference dangles once the object is destroyed.
    SpriteRenderer& sprite(const char* name, Vec3 pos = {}) {
        GameObject& o = GameObject::create(name);
        o.transform().setPosition(pos);
        auto* r = o.addComponent<SpriteRenderer>();
        r->sprite = name;
        return *r;
    }

    Image frame() {
        RenderSystem::renderFrame(*g_);
        return g_->readPixels();
    }

    fs::path root_;
    std::unique_ptr<Graphics> g_;
    Camera* camera_ = nullptr;
};

}  // namespace

// Red covers columns 15..64 and blue 35..84, so the centre pixel shows which of them was drawn
// last, while columns 30 and 70 prove that both were drawn. Blue is created second, which makes it
// the later enabled one.
TEST_F(SpriteDraw, OverlapsFollowSortingLayerThenOrderThenEnableOrder) {
    struct Case {
        const char* what;
        const char* redLayer;
        // Order decides only within one layer: Front at -100 still covers Default at 100. Values
        // around 1000000 do not fit in 16 bits, and a difference of one must still count.
        int redOrder;
        const char* blueLayer;
        int blueOrder;
        Pixel centre;
    } cases[] = {
        {"equal: the later enabled on top", "Default", 0, "Default", 0, kBlue},
        {"higher order on top", "Default", 5, "Default", 1, kRed},
        {"negative orders", "Default", -1, "Default", -2, kRed},
        {"32-bit orders", "Default", 1000001, "Default", 1000000, kRed},
        {"layer beats order", "Front", -100, "Default", 100, kRed},
        {"back layer below", "Default", 0, "Back", 50, kRed},
        {"unknown layer counts as Default", "NoSuchLayer", 1, "Default", 0, kRed},
    };
    for (const auto& c : cases) {
        // This removes the last case's sprites and also the fixture's camera, so each case builds
        // its own camera and leaves camera_ alone.
        Engine::reset();
        GameObject& cam = GameObject::create("cam");
        cam.transform().setPosition({0, 0, -10});
        auto* camera = cam.addComponent<Camera>();
        camera->orthographicSize = 0.5f;
        camera->backgroundColor = Color::black();
        SpriteRenderer& red = sprite("red", {-0.1f, 0, 0});
        SpriteRenderer& blue = sprite("blue", {0.1f, 0, 0});
        red.sortingLayerName = c.redLayer;
        red.sortingOrder = c.redOrder;
        blue.sortingLayerName = c.blueLayer;
        blue.sortingOrder = c.blueOrder;
        Image img = frame();
        EXPECT_EQ(img.at(50, 50), c.centre) << c.what;
        EXPECT_EQ(img.at(30, 50), kRed) << c.what;   // only red there
        EXPECT_EQ(img.at(70, 50), kBlue) << c.what;  // only blue there
        EXPECT_EQ(img.at(5, 50), kBack) << c.what;
    }
}

// Both sprites sit at the origin and go through a chain of changes, so each check depends on the
// state left by the steps before it.
TEST_F(SpriteDraw, WhatIsHiddenIsNotDrawnAndOrderChangesTakeEffectNextFrame) {
    SpriteRenderer& red = sprite("red");
    SpriteRenderer& blue = sprite("blue");
    EXPECT_EQ(frame().at(50, 50), kBlue);
    red.sortingOrder = 1;
    EXPECT_EQ(frame().at(50, 50), kRed);
    red.setEnabled(false);
    EXPECT_EQ(frame().at(50, 50), kBlue);
    // Red is still disabled, so nothing is left to draw. Blue stays inactive from here on, so a
    // blue pixel further down can only come from red's new sprite name.
    blue.gameObject().setActive(false);
    EXPECT_EQ(frame().at(50, 50), kBack);
    red.setEnabled(true);
    red.gameObject().setLayer(5);
    camera_->cullingMask = ~(1 << 5);
    EXPECT_EQ(frame().at(50, 50), kBack) << "its layer is not in the camera's mask";
    camera_->cullingMask = -1;
    red.color = Color(1, 1, 1, 0);
    EXPECT_EQ(frame().at(50, 50), kBack) << "fully transparent";
    // The tint multiplies the picture's red: 255 * 0.5 = 127.5, which may round either way, hence
    // the tolerance.
    red.color = Color(0.5f, 1, 1, 1);
    EXPECT_NEAR(frame().at(50, 50).r, 128, 1) << "tinted";
    red.sprite = "blue";
    red.color = Color::white();
    EXPECT_EQ(frame().at(50, 50), kBlue) << "a new sprite name is picked up";
    Log::clear();
    red.sprite = "nothere";
    // Two frames but one warning: a missing sprite is reported once, not on every frame.
    EXPECT_EQ(frame().at(50, 50), kBack);
    EXPECT_EQ(frame().at(50, 50), kBack);
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Warning).size(), 1u);
    destroyImmediate(&red.gameObject());
    // Blue's object still exists but is inactive, so the count leaves out renderers on inactive
    // objects.
    EXPECT_EQ(RenderSystem::rendererCount(), 0u);
    EXPECT_EQ(frame().at(50, 50), kBack);
}

TEST_F(SpriteDraw, SpritesSitOnTheirPivotWithScaleFlipsAndRotation) {
    // A 20 x 20 pixel square pivoted at its bottom-left corner, placed at (0.1, 0.2): it covers
    // screen x 60..79 and, counting rows from the top, 10..29.
    SpriteRenderer& corner = sprite("corner", {0.1f, 0.2f, 0});
    Image img = frame();
    EXPECT_EQ(img.at(60, 29), kGreen);
    EXPECT_EQ(img.at(79, 10), kGreen);
    EXPECT_EQ(img.at(59, 29), kBack);
    EXPECT_EQ(img.at(60, 30), kBack);
    EXPECT_EQ(img.at(80, 20), kBack);
    // The stretch runs away from the pivot: the left edge stays at column 60 and the right one
    // moves from 79 to 99.
    corner.transform().setLocalScale({2, 1, 1});
    img = frame();
    EXPECT_EQ(img.at(99, 20), kGreen);
    destroyImmediate(&corner.gameObject());

    // The halves sprite (red left, blue right), centred.
    SpriteRenderer& halves = sprite("halves");
    // Unturned, the 40 x 20 sprite covers columns 30..69 and rows 40..59: the probes at columns 32
    // and 67 hit its two ends and the one at row 35 lies above it. After a quarter turn it covers
    // columns 40..59 and rows 30..69, so both side probes miss and row 35 hits the end that went
    // up.
    struct Case {
        const char* what;
        std::function<void()> set;
        Pixel left, right, above;
    } cases[] = {
        {"plain", [] {}, kRed, kBlue, kBack},
        {"flipX", [&] { halves.flipX = true; }, kBlue, kRed, kBack},
        {"negative x scale", [&] { halves.transform().setLocalScale({-1, 1, 1}); }, kBlue, kRed, kBack},
        {"flipX and negative scale cancel", [&] { halves.flipX = true; halves.transform().setLocalScale({-1, 1, 1}); }, kRed, kBlue, kBack},
        {"half a turn", [&] { halves.transform().setRotation(Quat::euler(0, 0, 180)); }, kBlue, kRed, kBack},
        {"quarter turn counter-clockwise: red goes down", [&] { halves.transform().setRotation(Quat::euler(0, 0, 90)); }, kBack, kBack, kBlue},
        {"camera turned with it", [&] {
             halves.transform().setRotation(Quat::euler(0, 0, 90));
             // Equal turns of camera and sprite cancel on screen, so the result matches the plain
             // case.
             camera_->transform().setRotation(Quat::euler(0, 0, 90));
         }, kRed, kBlue, kBack},
    };
    for (const auto& c : cases) {
        // The cases share one sprite and one camera, so whatever a case may have changed is put
        // back first.
        halves.flipX = false;
        halves.transform().setLocalScale({1, 1, 1});
        halves.transform().setRotation(Quat::identity());
        camera_->transform().setRotation(Quat::identity());
        c.set();
        img = frame();
        EXPECT_EQ(img.at(32, 50), c.left) << c.what;
        EXPECT_EQ(img.at(67, 50), c.right) << c.what;
        EXPECT_EQ(img.at(50, 35), c.above) << c.what;
    }
}

TEST_F(SpriteDraw, WorldTextDrawsVietnameseAtItsAnchor) {
    camera_->orthographicSize = 0.5f;
    GameObject& o = GameObject::create("title");
    auto* text = o.addComponent<TextMesh>();
    text->text = "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t";
    text->fontSize = 16;
    text->color = Color(0, 1, 0, 1);
    Image img = frame();
    Vec2 size = text->blockSize();
    EXPECT_GT(size.x, 0.5f);
    EXPECT_LT(size.x, 1.0f);
    std::size_t ink = 0;
    bool onlyGreen = true;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            Pixel p = img.at(x, y);
            if (p == kBack) continue;
            ++ink;
            // Glyph edges blend green into black, which alters only the green channel, so partly
            // covered pixels pass too.
            onlyGreen = onlyGreen && p.r == 0 && p.b == 0;
        }
    EXPECT_GT(ink, 100u);
    EXPECT_TRUE(onlyGreen);
    // Middle-centre anchor: the block is centred on the object; lower-left puts it up and right.
    auto inkLeftOfCentre = [&](const Image& im) {
        std::size_t n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x) n += !(im.at(x, y) == kBack);
        return n;
    };
    EXPECT_GT(inkLeftOfCentre(img), ink / 4);
    text->anchor = TextAnchor::LowerLeft;
    Image moved = frame();
    EXPECT_EQ(inkLeftOfCentre(moved), 0u);
    text->text.clear();
    EXPECT_EQ(frame().countNot(kBack), 0u);
}

TEST_F(SpriteDraw, RenderersOutliveADeviceAndPickUpTheNextOne) {
    SpriteRenderer& red = sprite("red");
    GameObject& o = GameObject::create("label");
    auto* text = o.addComponent<TextMesh>();
    text->text = "A";
    text->color = Color(0, 0, 1, 1);
    text->sortingOrder = 1;
    Image first = frame();
    EXPECT_EQ(first.at(30, 30), kRed);
    ASSERT_GT(first.countNot(kRed), first.countNot(kBack) / 2) << "some of the text over the sprite";
    // No renderer holds this texture; it is released after its device is gone, so its cleanup must
    // not need the device.
    auto orphan = g_->createTexture(Image(2, 2));
    g_.reset();  // the sprite's and the text's textures went with it
    orphan.reset();
    GraphicsOptions opts;
    opts.headless = true;
    opts.width = opts.height = 100;
    g_ = Graphics::create(opts);
    ASSERT_TRUE(g_);
    Image second = frame();
    EXPECT_EQ(second.rgba, first.rgba) << "the renderers loaded their pictures again from the new device";
    // The generation ties a texture to the device that made it, so a sprite still holding its old
    // texture would not match here.
    EXPECT_EQ(red.resolvedSprite()->texture->generation(), g_->generation());
}
