#pragma once
// The graphics device: a window with SDL's renderer, or, headless, an off-screen software
// surface of a fixed size that needs no display at all.
//
// - Window: an accelerated renderer when the system offers one, else SDL's software renderer
//   (the dummy video driver and some remote displays only have that one).
// - Headless: the software renderer drawing into a memory surface; pictures are the same on
//   every run.
// - Either way `captureOnPresent(file)` reads the frame back just before it is shown and writes
//   it as a PNG, so the last frame of a run can be kept.
//
// Coordinates here are device pixels with the origin at the top-left corner (the cameras turn
// world points into these). One device is current at a time (`current()`); creating a second
// while one lives fails.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace eng {

namespace gfx {

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

// One textured rectangle.
struct Quad {
    float x = 0, y = 0, w = 0, h = 0;  // destination, pixels, top-left origin
    float angle = 0;                   // degrees, clockwise on screen, about the pivot
    float pivotX = 0, pivotY = 0;      // rotation centre relative to (x, y), pixels
    bool flipX = false, flipY = false;
    Color tint;                        // multiplies the texture's colour and alpha
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // source rectangle; srcW == 0: whole texture
};

enum class TextAlign : std::uint8_t { Left, Center, Right };

// How a mirrored quad (flipX/flipY, or a negative size) is drawn.
enum class MirrorPath : std::uint8_t {
    Auto,           // CachedTexture on the software renderer, RendererFlip on an accelerated one
    CachedTexture,  // a mirrored copy of the texture, made once on first use, copied plainly
    Geometry,       // two textured triangles with swapped texture coordinates (SDL_RenderGeometry)
    RendererFlip,   // the renderer's own flip (SDL_RenderCopyEx)
    Ignored,        // for measurements only: mirrored quads are drawn unmirrored
};

// How a turned quad (angle != 0) is drawn.
enum class TurnPath : std::uint8_t {
    Auto,          // CachedTexture on the software renderer, RendererTurn on an accelerated one
    CachedTexture, // a copy turned to the nearest quarter degree, made on its second use in a row
                   // and then copied plainly (the turn is rounded to a quarter degree)
    Geometry,      // two textured triangles (SDL_RenderGeometry); mirroring swaps texture coordinates
    RendererTurn,  // the renderer's own rotating copy (SDL_RenderCopyEx)
    Ignored,       // for measurements only: turned quads are drawn unturned
};

}  // namespace gfx

struct GraphicsOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
    std::string title = "Basekeep";
    bool resizable = true;
    bool vsync = false;
    bool forceSoftware = false;  // window: skip the accelerated renderer
};

class Graphics {
public:
    // nullptr on failure, with the reason in the log.
    static std::unique_ptr<Graphics> create(const GraphicsOptions& options);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* current();

    bool headless() const { return headless_; }
    bool software() const { return software_; }
    const std::string& rendererName() const { return rendererName_; }
    int width() const { return width_; }    // drawable size in pixels
    int height() const { return height_; }
    // Re-reads the drawable size (call after the window was resized).
    void refreshSize();
    // Distinct for every device made in this process: caches of device objects compare it.
    std::uint64_t generation() const { return generation_; }
    // The window's id in the event stream (0 headless).
    std::uint32_t windowId() const;
    void setTitle(std::string_view title);

    // Drawing one frame.
    void clear(gfx::Color colour);
    void draw(const Texture& texture, const gfx::Quad& quad);
    void fillRect(float x, float y, float w, float h, gfx::Color colour);
    // A plain rectangle of whole pixels blended over the frame, with the pixels SDL's software
    // renderer gives two plain triangles covering it (it fills each into a new surface of its
    // bounding box and blends that): copied from a rectangle of the colour kept on the device
    // (a few sizes and colours), so an unchanging overlay costs one blended copy a frame; headless,
    // blended straight into the frame with the same arithmetic, four pixels at a time.
    void fillSolid(int x, int y, int w, int h, gfx::Color colour);
    void present();

    // The mirrored-quad path (Auto unless set); mirrorPathInUse() is what Auto resolves to.
    void setMirrorPath(gfx::MirrorPath path) { mirrorPath_ = path; }
    gfx::MirrorPath mirrorPath() const { return mirrorPath_; }
    gfx::MirrorPath mirrorPathInUse() const;
    // The turned-quad path (Auto unless set); turnPathInUse() is what Auto resolves to.
    void setTurnPath(gfx::TurnPath path) { turnPath_ = path; }
    gfx::TurnPath turnPath() const { return turnPath_; }
    gfx::TurnPath turnPathInUse() const;

    // Software renderer: smoothly scaled copies are drawn from copies already scaled to the drawn
    // size (the same pixels; SDL otherwise scales into a temporary surface on every copy). On by
    // default; off for measurements.
    void setScaledCopyCache(bool on) { scaledCache_ = on; }
    bool scaledCopyCache() const { return scaledCache_; }

    // Reads back what has been drawn so far this frame.
    Image readPixels();
    // The next present() first reads the frame back, keeps it as lastCapture() and, when `file`
    // is not empty, writes it as PNG (success in lastCaptureSaved()).
    void captureOnPresent(std::filesystem::path file = {});
    const Image& lastCapture() const { return lastCapture_; }
    bool lastCaptureSaved() const { return lastCaptureSaved_; }

    // Device objects.
    // `smooth`: scaled with linear filtering (as sprites are), else the nearest texel.
    std::unique_ptr<Texture> createTexture(const Image& image, bool smooth = false);
    // A texture of `utf8` drawn in white (tint it when drawing); wrapWidth > 0 wraps lines at that
    // many pixels, and '\n' always breaks; lines are aligned within the widest. nullptr for an
    // empty text or a failure (logged).
    std::unique_ptr<Texture> renderText(const Font& font, std::string_view utf8, int wrapWidth = 0,
                                        gfx::TextAlign align = gfx::TextAlign::Left);
    SpriteCache& sprites() { return *sprites_; }
    FontCache& fonts() { return *fonts_; }

    // Internal: the SDL renderer behind it (for the engine's own .cpp files).
    void* nativeRenderer() const { return renderer_; }

private:
    Graphics() = default;
    bool init(const GraphicsOptions& options);
    const Texture* mirrored(const Texture& texture, int flip);
    const Texture* scaledCopy(const Texture& texture, const int src[4], int w, int h);
    bool drawTurnedCopy(const Texture& texture, const gfx::Quad& q, float x, float y, float w, float h, int flip);
    bool drawGeometry(const Texture& texture, const gfx::Quad& q, bool fx, bool fy);
    // An upright copy to the destination rectangle {x, y, w, h} (srcRect: an SDL_Rect or null).
    void copyOver(const Texture& texture, void* sdlTexture, const void* srcRect, const float dst[4], gfx::Color tint);

    bool headless_ = false;
    bool software_ = false;
    std::string rendererName_;
    int width_ = 0, height_ = 0;
    std::uint64_t generation_ = 0;
    void* window_ = nullptr;    // SDL_Window
    void* renderer_ = nullptr;  // SDL_Renderer
    void* surface_ = nullptr;   // SDL_Surface (headless target)
    bool videoInit_ = false;
    bool captureNext_ = false;
    std::filesystem::path captureFile_;
    Image lastCapture_;
    bool lastCaptureSaved_ = false;
    gfx::MirrorPath mirrorPath_ = gfx::MirrorPath::Auto;
    gfx::TurnPath turnPath_ = gfx::TurnPath::Auto;
    bool scaledCache_ = true;
    std::uint64_t scaledUses_ = 0;
    struct Solid {
        int w = 0, h = 0;
        gfx::Color colour;
        std::uint64_t used = 0;
        std::unique_ptr<Texture> texture;
    };
    std::vector<Solid> solids_;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<SpriteCache> sprites_;
};

}  // namespace eng
