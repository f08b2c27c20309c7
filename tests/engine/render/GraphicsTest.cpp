/*
 * Tests the drawing device without a window: fills, textured quads, sprites and text are drawn off
 * screen and checked by reading the pixels back. Only one device can exist at a time, so each test
 * owns its device through a smart pointer and has to let go of it before the next can create one.
 * Sprites and fonts are looked up through the device, which hands out the same pointer for a
 * repeated name. The sprite test also swaps the global assets root and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/render/Graphics.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Gives an empty pointer while another device is alive, so callers check the result before using
// it.
std::unique_ptr<Graphics> headless(int w = 64, int h = 48) {
    GraphicsOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    return Graphics::create(o);
}

// A file stream does not create folders, so they are made first. The temporary stream closes at
// the end of its statement, which means the file is complete before anything loads it.
void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The bounding box of pixels that differ from `bg`: {minX, minY, maxX, maxY}, or all -1.
std::array<int, 4> inkBox(const Image& img, Pixel bg) {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y) == bg) continue;
            // The first differing pixel seeds all four edges. Without this step the minimums would
            // stay at -1. The edges are inclusive, so a single pixel at (3, 2) gives {3, 2, 3, 2}.
            if (box[0] < 0) box = {x, y, x, y};
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    return box;
}

gfx::Quad quad(float x, float y, float w, float h) {
    gfx::Quad q;
    q.x = x;
    q.y = y;
    q.w = w;
    q.h = h;
    return q;
}

// Takes the quad by value and returns the changed copy, so a table row can set extra fields within
// one expression.
template <class F>
gfx::Quad with(gfx::Quad q, F change) {
    change(q);
    return q;
}

}  // namespace

TEST(Graphics, HeadlessDrawsOffScreenAndSavesTheLastFrame) {
    auto g = headless(64, 48);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->headless());
    EXPECT_TRUE(g->software());
    EXPECT_EQ(g->width(), 64);
    EXPECT_EQ(g->height(), 48);
    EXPECT_EQ(Graphics::current(), g.get());
    EXPECT_FALSE(headless()) << "only one device at a time";

    g->clear({10, 20, 30, 255});
    g->fillRect(8, 4, 16, 8, {250, 0, 0, 255});
    // Alpha 128 is about half: over the red, blue becomes 250 * 128 / 255, about 125, and the red
    // falls to about the same. The two rectangles overlap from x 16 to 23, where the pixel at (20,
    // 6) is sampled.
    g->fillRect(16, 4, 16, 8, {0, 0, 250, 128});  // half over the red, blended
    Image now = g->readPixels();
    ASSERT_EQ(now.width, 64);
    EXPECT_EQ(now.at(0, 0), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(now.at(8, 4), (Pixel{250, 0, 0, 255}));
    // The pixel just left of the rectangle keeps the background, so the fill starts exactly at x
    // 8.
    EXPECT_EQ(now.at(7, 4), (Pixel{10, 20, 30, 255}));
    Pixel mixed = now.at(20, 6);
    EXPECT_NEAR(mixed.r, 125, 2);
    EXPECT_NEAR(mixed.b, 125, 2);

    // The test does not make the "sub" folder, so saving has to create it.
    fs::path file = basekeep_test::makeTempDir("shot") / "sub" / "frame.png";
    // This only asks for a capture; the file is written by the next present.
    g->captureOnPresent(file);
    g->present();
    EXPECT_TRUE(g->lastCaptureSaved());
    auto back = Image::load(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->height, 48);
    EXPECT_EQ(back->rgba, g->lastCapture().rgba);
    // PNG loses nothing, so the file, the kept capture and the earlier read must match byte for
    // byte.
    EXPECT_EQ(back->rgba, now.rgba);

    // A target that cannot be written is a reported failure, not a silent success.
    g->captureOnPresent("/proc/no/such/dir/frame.png");
    g->present();
    EXPECT_FALSE(g->lastCaptureSaved());
    g.reset();
    EXPECT_EQ(Graphics::current(), nullptr);
}

TEST(Graphics, TexturesAreTintedFlippedAndMirrored) {
    auto g = headless(8, 2);
    ASSERT_TRUE(g);
    Image two(2, 1);
    two.set(0, 0, {255, 0, 0, 255});
    two.set(1, 0, {0, 0, 255, 255});
    auto tex = g->createTexture(two);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 2);
    // The texture is one red and one blue pixel, drawn so that each fills one column, x 2 and x 3.
    // A width of -2 from x 4 covers the same columns in reverse. The half turn uses the quad's
    // middle (1, 1) as pivot, which keeps it in place. The tint multiplies the colours, so red
    // times {0, 255, 255} becomes black.
    struct Case {
        const char* what;
        gfx::Quad quad;
        Pixel left, right;
    } cases[] = {
        {"plain", quad(2, 0, 2, 2), {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"flipX", with(quad(2, 0, 2, 2), [](gfx::Quad& q) { q.flipX = true; }), {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"negative width mirrors", quad(4, 0, -2, 2), {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"rotated half a turn", with(quad(2, 0, 2, 2), [](gfx::Quad& q) { q.angle = 180; q.pivotX = q.pivotY = 1; }),
         {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"tinted", with(quad(2, 0, 2, 2), [](gfx::Quad& q) { q.tint = {0, 255, 255, 255}; }), {0, 0, 0, 255}, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        g->clear({0, 0, 0, 255});
        g->draw(*tex, c.quad);
        Image img = g->readPixels();
        EXPECT_EQ(img.at(2, 1), c.left) << c.what;
        EXPECT_EQ(img.at(3, 1), c.right) << c.what;
        // The columns on both sides must stay black, which catches a quad that is shifted or too
        // wide.
        EXPECT_EQ(img.at(1, 1), (Pixel{0, 0, 0, 255})) << c.what;
        EXPECT_EQ(img.at(4, 1), (Pixel{0, 0, 0, 255})) << c.what;
    }
}

TEST(Graphics, SpritesLoadFromSvgAndPngWithTheirMetadata) {
    fs::path root = basekeep_test::makeTempDir("sprite_assets");
    writeText(root / "sprites/box.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#ff0000"/></svg>)");
    writeText(root / "sprites/units/big.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#00ff00"/></svg>)");
    writeText(root / "sprites/units/big.json", R"({"pixelsPerUnit": 20, "pivot": [0.5, 0], "rasterScale": 2})");
    writeText(root / "sprites/bad.svg", "not a picture");
    writeText(root / "sprites/badmeta.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)");
    writeText(root / "sprites/badmeta.json", R"({"pixelsPerUnit": -3, "pivot": "middle")");
    // This picture is valid but lies outside the sprites folder. The lookups that climb to it
    // below must therefore fail because of their path, not because the file is unreadable.
    writeText(root / "scenes/outside.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)");
    Paths::setAssetsRoot(root);
    auto g = headless(16, 16);
    ASSERT_TRUE(g);
    Image png(3, 5);
    png.set(1, 2, {1, 2, 3, 255});
    ASSERT_TRUE(png.savePng(root / "sprites/dot.png"));
    // Clears earlier lines so that the search for "badmeta" sees only what the sprite loads
    // report.
    Log::clear();

    const Sprite* box = g->sprites().get("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width, 40);
    EXPECT_EQ(box->height, 20);
    EXPECT_EQ(box->texture->width(), 40);
    EXPECT_FLOAT_EQ(box->worldWidth(), 0.4f);  // 100 pixels per unit unless set
    EXPECT_FLOAT_EQ(box->pivotX, 0.5f);
    EXPECT_EQ(g->sprites().get("box"), box) << "cached";
    // The name works with or without its extension.
    EXPECT_EQ(g->sprites().get("box.svg")->width, 40);

    const Sprite* big = g->sprites().get("units/big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->texture->width(), 80) << "drawn at twice its size";
    EXPECT_EQ(big->texture->height(), 40);
    // 40 source pixels at 20 per unit make 2 world units; the 80 pixels of the texture play no
    // part.
    EXPECT_FLOAT_EQ(big->worldWidth(), 2.0f) << "the world size does not change with the raster scale";
    EXPECT_FLOAT_EQ(big->pivotY, 0.0f);

    const Sprite* dot = g->sprites().get("dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->width, 3);
    EXPECT_EQ(dot->height, 5);

    const Sprite* badmeta = g->sprites().get("badmeta");
    ASSERT_TRUE(badmeta) << "bad metadata falls back to the defaults";
    // The -3 in the metadata is not taken over.
    EXPECT_FLOAT_EQ(badmeta->pixelsPerUnit, 100);
    EXPECT_TRUE(Log::containsPart("badmeta"));

    Log::clear();
    // Each name is asked for twice, so ten failed lookups must leave only five warnings: a miss is
    // remembered just as a hit is.
    for (const char* missing : {"nothere", "bad", "../scenes/outside", "units/../../scenes/outside", ""}) {
        EXPECT_EQ(g->sprites().get(missing), nullptr) << missing;
        EXPECT_EQ(g->sprites().get(missing), nullptr) << missing;
    }
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Warning).size(), 5u) << "each miss is reported once";
    g.reset();
    // The assets root is a global setting, so it is put back for the tests that run after this
    // one.
    Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
}

TEST(Graphics, VietnameseTextShapesInBothNormalForms) {
    auto g = headless(400, 80);
    ASSERT_TRUE(g);
    Font* font = g->fonts().get("DejaVuSans", 32);
    ASSERT_TRUE(font);
    // The accents are written as UTF-8 bytes so that the editor cannot change their form. A hex
    // escape runs on for as long as hex digits follow; here the next letters are n and t, which
    // end it.
    const std::string nfc = "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t";             // Tiếng Việt, composed
    const std::string nfd = "Tie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t";   // the same, decomposed
    const std::string bare = "Tieng Viet";
    Pixel black{0, 0, 0, 255};
    // Each text is drawn on a cleared frame at the same offset of (4, 4), which makes the ink
    // boxes of different texts comparable.
    auto drawn = [&](const std::string& text) {
        g->clear({0, 0, 0, 255});
        auto tex = g->renderText(*font, text);
        EXPECT_TRUE(tex) << text;
        if (tex) g->draw(*tex, quad(4, 4, float(tex->width()), float(tex->height())));
        return g->readPixels();
    };
    Image composed = drawn(nfc), decomposed = drawn(nfd), plain = drawn(bare);
    // Rows count downwards from the top, so a smaller second value means that the ink reaches
    // higher.
    auto c = inkBox(composed, black), d = inkBox(decomposed, black), p = inkBox(plain, black);
    // A value of -1 would mean that nothing was drawn, and the comparisons below would prove
    // nothing.
    ASSERT_GE(c[0], 0) << "glyph pixels";
    // The marks add ink above the bare letters (circumflex, acute) and more of it overall.
    EXPECT_LT(c[1], p[1]);
    EXPECT_GT(composed.countNot(black), plain.countNot(black));
    // Shaped, the decomposed text stacks its marks on the letters: the same width and height,
    // not a row of loose accents.
    EXPECT_NEAR(d[2] - d[0], c[2] - c[0], 2);
    EXPECT_NEAR(d[3] - d[1], c[3] - c[1], 3);
    // Measuring must agree for both forms too, since it works from the text without drawing it.
    EXPECT_NEAR(font->measure(nfd).first, font->measure(nfc).first, 2);

    // Empty text gives no texture, so callers must check before drawing.
    EXPECT_EQ(g->renderText(*font, ""), nullptr);
    Log::clear();
    EXPECT_EQ(g->fonts().get("NoSuchFont", 12), nullptr);
    // A font name that climbs out of its folder gets the same null answer as an unknown one.
    EXPECT_EQ(g->fonts().get("../scenes/x", 12), nullptr);
    EXPECT_TRUE(Log::containsPart("NoSuchFont"));
    // The failed lookups leave the loaded font in place, and asking again gives the same pointer.
    EXPECT_EQ(g->fonts().get("DejaVuSans", 32), font);
}
