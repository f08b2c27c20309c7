/*
 * Checks the renderer by drawing into an off-screen device and looking at the pixels read back. A
 * test makes its device with headless(), clears the frame, draws, and then compares single pixels,
 * the whole RGBA buffer, or the box that inkBox() finds around the drawn pixels. Where one picture
 * can be drawn in several ways (mirrored, turned, scaled or copied unblended), a reference way
 * draws it too and the two frames are compared. Only one device can exist at a time, and the
 * assets root and the log are shared by the whole process, so a test that changes the root has to
 * put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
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

// The returned pointer owns the device. While it lives a second call gives null, so a test has to
// drop one device before it can make another.
std::unique_ptr<Graphics> headless(int w = 64, int h = 48) {
    GraphicsOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    return Graphics::create(o);
}

void writeText(const fs::path& p, const std::string& text) {
    // An ofstream creates the file but not its directories, so these come first. The stream below
    // is a temporary that closes at the end of its statement, so the file is complete when this
    // returns.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The bounding box of pixels that differ from `bg`: {minX, minY, maxX, maxY}, or all -1.
std::array<int, 4> inkBox(const Image& img, Pixel bg) {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y) == bg) continue;
            // The first differing pixel sets all four sides; starting from -1, std::min could
            // never move the left and top ones. The sides are inclusive: a lone pixel at (5, 7)
            // gives {5, 7, 5, 7}.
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

// Takes the quad by value, lets `change` edit that copy and returns it, so a table row can set a
// few fields within one expression.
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
    g->fillRect(16, 4, 16, 8, {0, 0, 250, 128});  // half over the red, blended
    Image now = g->readPixels();
    ASSERT_EQ(now.width, 64);
    EXPECT_EQ(now.at(0, 0), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(now.at(8, 4), (Pixel{250, 0, 0, 255}));
    EXPECT_EQ(now.at(7, 4), (Pixel{10, 20, 30, 255}));
    // Red covers x 8 to 23 and blue x 16 to 31, so (20, 6) lies in both. Alpha 128 gives about 250
    // * 128 / 255 = 125 of blue and leaves about 250 * 127 / 255 = 125 of red.
    Pixel mixed = now.at(20, 6);
    EXPECT_NEAR(mixed.r, 125, 2);
    EXPECT_NEAR(mixed.b, 125, 2);

    // "sub" is not created here, so saving the capture has to create it.
    fs::path file = basekeep_test::makeTempDir("shot") / "sub" / "frame.png";
    // This only asks for a capture; present() takes it, so the result can be read only after that
    // call.
    g->captureOnPresent(file);
    g->present();
    EXPECT_TRUE(g->lastCaptureSaved());
    auto back = Image::load(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->height, 48);
    EXPECT_EQ(back->rgba, g->lastCapture().rgba);
    // Nothing is drawn between readPixels() and present(), and PNG loses nothing, so the file, the
    // kept capture and the earlier read agree byte for byte.
    EXPECT_EQ(back->rgba, now.rgba);

    // A target that cannot be written is a reported failure, not a silent success.
    g->captureOnPresent("/proc/no/such/dir/frame.png");
    // The first capture left the saved flag true, so this present() has to set it anew.
    g->present();
    EXPECT_FALSE(g->lastCaptureSaved());
    g.reset();
    EXPECT_EQ(Graphics::current(), nullptr);
}

TEST(Graphics, TexturesAreTintedFlippedAndMirrored) {
    auto g = headless(8, 2);
    ASSERT_TRUE(g);
    // One red and one blue pixel, so exchanged sides show at once.
    Image two(2, 1);
    two.set(0, 0, {255, 0, 0, 255});
    two.set(1, 0, {0, 0, 255, 255});
    auto tex = g->createTexture(two);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 2);
    // All five rows land on x 2 and 3. The negative width starts at x 4 and reaches back to 2. The
    // half turn goes about (1, 1), counted from the quad's corner, which is the centre of a 2 by 2
    // quad. The tint multiplies channel by channel: red (255, 0, 0) times (0, 255, 255) is black,
    // while blue stays blue.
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
        // The columns on either side must keep the clear colour, or the quad has shifted or grown
        // while being mirrored or turned.
        EXPECT_EQ(img.at(1, 1), (Pixel{0, 0, 0, 255})) << c.what;
        EXPECT_EQ(img.at(4, 1), (Pixel{0, 0, 0, 255})) << c.what;
    }
}

// Every mirrored-quad path draws what the renderer's own flip draws: whole textures and source
// rectangles, mirrored along either axis or both, scaled, tinted, translucent, turned.
TEST(Graphics, MirrorPathsDrawWhatTheRendererFlipDraws) {
    auto g = headless(40, 30);
    ASSERT_TRUE(g);
    // Red rises from 10 to 170 and blue falls from 200 to 80 across the columns, green rises from
    // 20 to 160 down the rows, so a flip along either axis changes colours. Column 2, the
    // translucent one, is the middle and stays in place when the whole texture is mirrored.
    Image pattern(5, 3);  // no two pixels alike, some translucent
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pattern.set(x, y, {static_cast<std::uint8_t>(40 * x + 10), static_cast<std::uint8_t>(70 * y + 20),
                               static_cast<std::uint8_t>(200 - 30 * x), static_cast<std::uint8_t>(x == 2 ? 128 : 255)});
    auto tex = g->createTexture(pattern);
    ASSERT_TRUE(tex);
    struct Case {
        const char* what;
        gfx::Quad quad;
    } cases[] = {
        {"flipX", with(quad(3, 2, 5, 3), [](gfx::Quad& q) { q.flipX = true; })},
        {"flipY", with(quad(3, 2, 5, 3), [](gfx::Quad& q) { q.flipY = true; })},
        {"both", with(quad(3, 2, 5, 3), [](gfx::Quad& q) { q.flipX = q.flipY = true; })},
        {"negative width", quad(12, 2, -5, 3)},
        {"scaled three times, mirrored", with(quad(4, 4, 15, 9), [](gfx::Quad& q) { q.flipX = true; })},
        {"source rectangle, mirrored", with(quad(3, 2, 6, 4), [](gfx::Quad& q) {
             q.flipX = true;
             // Columns 1 to 3 of rows 1 and 2 at twice their size: mirrored, the columns appear in
             // the order 3, 2, 1, two pixels wide each.
             q.srcX = 1, q.srcY = 1, q.srcW = 3, q.srcH = 2;
         })},
        {"tinted and translucent", with(quad(3, 2, 10, 6), [](gfx::Quad& q) {
             q.flipX = true;
             q.tint = {200, 100, 255, 160};
         })},
        {"turned a quarter", with(quad(10, 10, 10, 6), [](gfx::Quad& q) {
             q.flipX = true;
             q.angle = 90;
             // The pivot is relative to the quad: (5, 3) is the centre of 10 by 6, so it turns
             // about (15, 13) on the frame and covers about 6 by 10 pixels.
             q.pivotX = 5, q.pivotY = 3;
         })},
        {"turned a little about its foot, as a walking unit is", with(quad(12, 8, 15, 9), [](gfx::Quad& q) {
             q.angle = -7.1f;
             // The pivot is the middle of the bottom edge, at (19.5, 17) on the frame. This row
             // sets no flip, so it tests the turn path alone.
             q.pivotX = 7.5f, q.pivotY = 9;
         })},
    };
    for (const auto& c : cases) {
        // Both paths stay set on the device until changed, so they are set before each picture.
        // Translucent pixels are blended twice, but in the reference too, which keeps the frames
        // comparable.
        auto drawn = [&](gfx::MirrorPath mirror, gfx::TurnPath turn) {
            g->setMirrorPath(mirror);
            g->setTurnPath(turn);
            g->clear({30, 60, 90, 255});
            g->draw(*tex, c.quad);
            g->draw(*tex, c.quad);  // the second time the cached copy exists
            return g->readPixels();
        };
        Image reference = drawn(gfx::MirrorPath::RendererFlip, gfx::TurnPath::RendererTurn);
        const Pixel back{30, 60, 90, 255};
        // If the reference were empty, the comparisons below could pass without anything having
        // been drawn.
        EXPECT_NE(inkBox(reference, back)[0], -1) << c.what;
        // The largest colour difference to the reference. The frame's own alpha is left out: SDL's
        // flipping copy rounds it (252 where a translucent pixel lands on an opaque frame).
        auto worstColour = [&](const Image& img) {
            // There are four bytes to a pixel, so i % 4 == 3 is the alpha byte. The result is one
            // maximum over red, green and blue: 0 means identical colours.
            int worst = 0;
            for (std::size_t i = 0; i < reference.rgba.size(); ++i)
                if (i % 4 != 3) worst = std::max(worst, std::abs(int(img.rgba[i]) - int(reference.rgba[i])));
            return worst;
        };
        // Exact even for the turned rows, because the renderer does the turning on both sides and
        // only the mirroring differs.
        EXPECT_EQ(worstColour(drawn(gfx::MirrorPath::CachedTexture, gfx::TurnPath::RendererTurn)), 0)
            << c.what << ": cached mirror";
        // Auto stands for cached copies on this renderer, as the end of the test checks, so the
        // last pair uses them for both mirroring and turning. Upright quads may differ by 2 colour
        // steps.
        for (auto [mirror, turn] : {std::pair{gfx::MirrorPath::Geometry, gfx::TurnPath::Geometry},
                                    std::pair{gfx::MirrorPath::Auto, gfx::TurnPath::Geometry},
                                    std::pair{gfx::MirrorPath::Auto, gfx::TurnPath::CachedTexture}}) {
            Image geometry = drawn(mirror, turn);
            if (c.quad.angle == 0) {
                EXPECT_LE(worstColour(geometry), 2) << c.what << ": geometry";
            } else {  // triangles and SDL's turning copy place a turned quad's edges their own ways
                // Turned quads are held only to their outlines, each side within 2 pixels; their
                // colours are not compared.
                auto a = inkBox(reference, back), b = inkBox(geometry, back);
                for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 2) << c.what << ": turned";
            }
        }
        // Neither mirrored nor turned: another picture.
        EXPECT_NE(drawn(gfx::MirrorPath::Ignored, gfx::TurnPath::Ignored).rgba, reference.rgba) << c.what;
    }
    // The last call to drawn() left both paths on Ignored, so Auto has to be set before asking
    // what it resolves to.
    g->setMirrorPath(gfx::MirrorPath::Auto);
    g->setTurnPath(gfx::TurnPath::Auto);
    EXPECT_EQ(g->mirrorPathInUse(), gfx::MirrorPath::CachedTexture) << "the software renderer copies cached mirrors";
    EXPECT_EQ(g->turnPathInUse(), gfx::TurnPath::CachedTexture) << "and turned quads from cached turned copies";
}

// Smoothly scaled copies drawn from the copy already scaled to that size give the pixels SDL's
// own scaling gives, for whole textures, source rectangles, mirrors and tints, at sizes that round.
TEST(Graphics, ScaledCopiesFromTheCacheMatchTheRenderersScaling) {
    auto g = headless(60, 40);
    ASSERT_TRUE(g);
    // In the blue channel * and % group from the left, so 20 * x * y is reduced modulo 256 before
    // the subtraction and the result stays within 0 to 255: at x 6, y 4 it is 255 - 480 % 256 =
    // 255 - 224 = 31. Row 1 has alpha 90, so smoothing has to mix translucent rows with opaque
    // ones.
    Image pattern(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            pattern.set(x, y, {static_cast<std::uint8_t>(35 * x), static_cast<std::uint8_t>(50 * y), static_cast<std::uint8_t>(255 - 20 * x * y % 256),
                               static_cast<std::uint8_t>(y == 1 ? 90 : 255)});
    auto tex = g->createTexture(pattern, true);  // smooth, as sprites are
    ASSERT_TRUE(tex);
    const gfx::Quad cases[] = {
        quad(3.6f, 2.2f, 17.5f, 12.3f),
        with(quad(3, 2, 21, 15), [](gfx::Quad& q) { q.flipX = true; }),
        with(quad(3, 2, 20, 9), [](gfx::Quad& q) { q.srcX = 2, q.srcY = 1, q.srcW = 4, q.srcH = 3; }),
        with(quad(5, 4, 30, 20), [](gfx::Quad& q) { q.tint = {255, 128, 60, 170}; }),
    };
    for (const gfx::Quad& q : cases) {
        // With the cache on, the third draw is the one that finds a finished copy; a single draw
        // would not test it. The direct run also draws three times, because translucent pixels
        // grow denser with each blend.
        auto drawn = [&](bool cache) {
            g->setScaledCopyCache(cache);
            g->clear({0, 40, 0, 255});
            for (int i = 0; i < 3; ++i) g->draw(*tex, q);  // the second draw makes the cached copy
            return g->readPixels();
        };
        Image direct = drawn(false);
        // Compared byte for byte, alpha included, so even one rounding step in the cached copy
        // fails.
        EXPECT_EQ(drawn(true).rgba, direct.rgba) << q.x << " " << q.w;
    }
}

TEST(Graphics, SpritesLoadFromSvgAndPngWithTheirMetadata) {
    fs::path root = basekeep_test::makeTempDir("sprite_assets");
    writeText(root / "sprites/box.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#ff0000"/></svg>)");
    writeText(root / "sprites/units/big.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#00ff00"/></svg>)");
    // The metadata shares the picture's name. At 20 pixels per unit the 40 by 20 picture is 2 by 1
    // units, and rasterScale 2 makes its texture 80 by 40 without changing that.
    writeText(root / "sprites/units/big.json", R"({"pixelsPerUnit": 20, "pivot": [0.5, 0], "rasterScale": 2})");
    writeText(root / "sprites/bad.svg", "not a picture");
    writeText(root / "sprites/badmeta.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)");
    writeText(root / "sprites/badmeta.json", R"({"pixelsPerUnit": -3, "pivot": "middle")");
    writeText(root / "scenes/outside.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)");
    Paths::setAssetsRoot(root);
    auto g = headless(16, 16);
    ASSERT_TRUE(g);
    Image png(3, 5);
    png.set(1, 2, {1, 2, 3, 255});
    ASSERT_TRUE(png.savePng(root / "sprites/dot.png"));
    Log::clear();

    const Sprite* box = g->sprites().get("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width, 40);
    EXPECT_EQ(box->height, 20);
    EXPECT_EQ(box->texture->width(), 40);
    EXPECT_FLOAT_EQ(box->worldWidth(), 0.4f);  // 100 pixels per unit unless set
    EXPECT_FLOAT_EQ(box->pivotX, 0.5f);
    EXPECT_EQ(g->sprites().get("box"), box) << "cached";
    // A name that carries its extension finds the picture too.
    EXPECT_EQ(g->sprites().get("box.svg")->width, 40);

    const Sprite* big = g->sprites().get("units/big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->texture->width(), 80) << "drawn at twice its size";
    EXPECT_EQ(big->texture->height(), 40);
    EXPECT_FLOAT_EQ(big->worldWidth(), 2.0f) << "the world size does not change with the raster scale";
    EXPECT_FLOAT_EQ(big->pivotY, 0.0f);

    const Sprite* dot = g->sprites().get("dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->width, 3);
    EXPECT_EQ(dot->height, 5);

    const Sprite* badmeta = g->sprites().get("badmeta");
    ASSERT_TRUE(badmeta) << "bad metadata falls back to the defaults";
    EXPECT_FLOAT_EQ(badmeta->pixelsPerUnit, 100);
    EXPECT_TRUE(Log::containsPart("badmeta"));

    // badmeta has already logged its complaint, which would otherwise count towards the five lines
    // expected below.
    Log::clear();
    // Neither "nothere" nor the empty name has a picture, and "bad" is a file that is not one. The
    // two paths with ".." lead to scenes/outside.svg, which exists and is a valid picture, so null
    // there shows that a lookup does not leave the sprites directory.
    for (const char* missing : {"nothere", "bad", "../scenes/outside", "units/../../scenes/outside", ""}) {
        EXPECT_EQ(g->sprites().get(missing), nullptr) << missing;
        // Asked again, a miss must stay null without a second line in the log.
        EXPECT_EQ(g->sprites().get(missing), nullptr) << missing;
    }
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Warning).size(), 5u) << "each miss is reported once";
    g.reset();
    // The root is shared by the process: left on the temporary directory, it would send later
    // tests there for their files.
    Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
}

TEST(Graphics, VietnameseTextShapesInBothNormalForms) {
    auto g = headless(400, 80);
    ASSERT_TRUE(g);
    Font* font = g->fonts().get("DejaVuSans", 32);
    ASSERT_TRUE(font);
    const std::string nfc = "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t";             // Tiếng Việt, composed
    const std::string nfd = "Tie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t";   // the same, decomposed
    const std::string bare = "Tieng Viet";
    Pixel black{0, 0, 0, 255};
    auto drawn = [&](const std::string& text) {
        g->clear({0, 0, 0, 255});
        auto tex = g->renderText(*font, text);
        // GoogleTest's ASSERT macros return without a value, so they cannot stand in a lambda that
        // returns an image; hence EXPECT and a separate null check. The texture is drawn at its
        // own size, so the ink boxes measure unscaled text.
        EXPECT_TRUE(tex) << text;
        if (tex) g->draw(*tex, quad(4, 4, float(tex->width()), float(tex->height())));
        return g->readPixels();
    };
    Image composed = drawn(nfc), decomposed = drawn(nfd), plain = drawn(bare);
    // y grows downwards, so a smaller second entry means ink that reaches higher.
    auto c = inkBox(composed, black), d = inkBox(decomposed, black), p = inkBox(plain, black);
    ASSERT_GE(c[0], 0) << "glyph pixels";
    // The marks add ink above the bare letters (circumflex, acute) and more of it overall.
    EXPECT_LT(c[1], p[1]);
    EXPECT_GT(composed.countNot(black), plain.countNot(black));
    // Shaped, the decomposed text stacks its marks on the letters: the same width and height,
    // not a row of loose accents.
    EXPECT_NEAR(d[2] - d[0], c[2] - c[0], 2);
    EXPECT_NEAR(d[3] - d[1], c[3] - c[1], 3);
    // Measuring has to shape the text as drawing does; counting each accent as a letter would make
    // the decomposed form wider.
    EXPECT_NEAR(font->measure(nfd).first, font->measure(nfc).first, 2);

    // Empty text gives no texture, so a caller has to check for null before drawing.
    EXPECT_EQ(g->renderText(*font, ""), nullptr);
    Log::clear();
    EXPECT_EQ(g->fonts().get("NoSuchFont", 12), nullptr);
    EXPECT_EQ(g->fonts().get("../scenes/x", 12), nullptr);
    EXPECT_TRUE(Log::containsPart("NoSuchFont"));
    // The same font and size give the same object, and the failed lookups in between do not
    // disturb it.
    EXPECT_EQ(g->fonts().get("DejaVuSans", 32), font);
}

// A picture with no transparent pixel is copied without blending when drawn untinted: the pixels
// must be the blended ones. The reference is the same picture inside a wider texture whose extra
// column is transparent (so it is blended), drawn through a source rectangle.
TEST(Graphics, OpaquePicturesCopyTheBlendedPixels) {
    auto g = headless(60, 40);
    ASSERT_TRUE(g);
    Image pattern(7, 5), wider(8, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            Pixel p{static_cast<std::uint8_t>(35 * x), static_cast<std::uint8_t>(50 * y),
                    static_cast<std::uint8_t>(255 - 20 * x * y % 256), 255};
            if (x < 7) pattern.set(x, y, p);
            wider.set(x, y, x < 7 ? p : Pixel{0, 0, 0, 0});
        }
    Image holed = pattern;
    // One transparent pixel is enough for the texture not to count as opaque.
    holed.set(3, 2, {10, 20, 30, 0});
    for (bool smooth : {false, true}) {
        auto opaque = g->createTexture(pattern, smooth), blended = g->createTexture(wider, smooth);
        ASSERT_TRUE(opaque && blended);
        EXPECT_TRUE(opaque->opaque());
        EXPECT_FALSE(blended->opaque());
        EXPECT_FALSE(g->createTexture(holed, smooth)->opaque());
        // The tinted row has alpha 170, so there even the opaque picture has to be blended.
        const gfx::Quad cases[] = {
            quad(3, 2, 7, 5),                 // 1:1
            quad(3.6f, 2.2f, 17.5f, 12.3f),   // scaled
            with(quad(3, 2, 21, 15), [](gfx::Quad& q) { q.flipX = true; }),
            with(quad(-4, -3, 30, 20), [](gfx::Quad& q) { q.flipY = true; }),  // over the edges
            with(quad(5, 4, 14, 10), [](gfx::Quad& q) { q.tint = {255, 128, 60, 170}; }),  // tinted: blended
        };
        for (const gfx::Quad& q : cases) {
            auto drawn = [&](const Texture& t, bool viaPart) {
                gfx::Quad k = q;
                // Both textures are cut to the same 7 by 5 part, which is all of `pattern` and
                // leaves out the transparent column of `wider`.
                if (viaPart) k.srcX = 0, k.srcY = 0, k.srcW = 7, k.srcH = 5;
                g->clear({0, 40, 0, 255});
                for (int i = 0; i < 3; ++i) g->draw(t, k);  // the second draw makes any cached copy
                return g->readPixels();
            };
            EXPECT_EQ(drawn(*opaque, true).rgba, drawn(*blended, true).rgba) << smooth << " " << q.x << " " << q.w;
            g->setScaledCopyCache(false);
            EXPECT_EQ(drawn(*opaque, true).rgba, drawn(*blended, true).rgba) << smooth << " " << q.x << " uncached";
            // Switched on again for the next quad; otherwise only the first one would be compared
            // with the cache in use.
            g->setScaledCopyCache(true);
        }
    }
}
