#include "engine/render/Graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SdlAccess.h"

namespace eng {
namespace {

// Not an owner: set by a successful create(), cleared by that device's destructor.
Graphics* g_current = nullptr;
// Incremented before use, so the first device gets 1, not 0.
std::atomic<std::uint64_t> g_generation{0};

SDL_Window* win(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* ren(void* p) { return static_cast<SDL_Renderer*>(p); }

// A new w x h render target in `from`'s pixel format, cleared to transparent, into which `draw`
// copies `from` with its pixels as they are (no tint, no alpha change, no blending). Afterwards the
// renderer's target and draw colour and `from`'s tint and blend mode are as they were, and the
// copy has `from`'s blend mode. Null (nothing made) when the renderer cannot make or use one.
template <class Draw>
SDL_Texture* renderIntoNewTarget(SDL_Renderer* r, SDL_Texture* from, int w, int h, Draw draw) {
    Uint32 format = 0;
    SDL_Texture* m = nullptr;
    if (SDL_QueryTexture(from, &format, nullptr, nullptr, nullptr) == 0)
        m = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    if (!m || SDL_SetRenderTarget(r, m) != 0) {
        if (m) SDL_DestroyTexture(m);
        return nullptr;
    }
    Uint8 cr = 255, cg = 255, cb = 255, ca = 255, dr = 0, dg = 0, db = 0, da = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(from, &cr, &cg, &cb);
    SDL_GetTextureAlphaMod(from, &ca);
    SDL_GetTextureBlendMode(from, &blend);
    SDL_GetRenderDrawColor(r, &dr, &dg, &db, &da);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);  // the pixels as they are, alpha included
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    draw();
    SDL_SetRenderTarget(r, previous);
    SDL_SetRenderDrawColor(r, dr, dg, db, da);
    SDL_SetTextureColorMod(from, cr, cg, cb);
    SDL_SetTextureAlphaMod(from, ca);
    SDL_SetTextureBlendMode(from, blend);
    SDL_SetTextureBlendMode(m, blend);
    return m;
}

// Whether every pixel of the render target `t` (w x h) is fully opaque, read back once (a scaled
// copy of an opaque picture may still leave an edge uncovered).
bool opaqueTarget(SDL_Renderer* r, SDL_Texture* t, int w, int h) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    bool ok = SDL_SetRenderTarget(r, t) == 0 &&
              SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(r, previous);
    return ok && std::all_of(pixels.begin(), pixels.end(), [](Uint32 p) { return (p >> 24) == 255; });
}

}  // namespace

Texture::~Texture() {
    // A device that is gone took its textures with it: only the live device's are freed here.
    if (handle_ && g_current && g_current->generation() == generation_) SDL_DestroyTexture(static_cast<SDL_Texture*>(handle_));
}

Graphics* Graphics::current() { return g_current; }

std::unique_ptr<Graphics> Graphics::create(const GraphicsOptions& options) {
    if (g_current) {
        Log::error("a graphics device already exists");
        return nullptr;
    }
    std::unique_ptr<Graphics> g(new Graphics());
    // When init() fails half-way, g goes out of scope and the destructor releases whatever was
    // made; g_current is still null then.
    if (!g->init(options)) return nullptr;
    g_current = g.get();
    return g;
}

namespace {
constexpr const char* kNoDisplayWaysOut =
    "run without a window with --headless, or under a virtual display with xvfb-run tools/play";
}  // namespace

bool Graphics::init(const GraphicsOptions& o) {
    headless_ = o.headless;
    generation_ = ++g_generation;
    int w = o.width > 0 ? o.width : 1280;
    int h = o.height > 0 ? o.height : 720;
    IMG_Init(IMG_INIT_PNG);
    if (headless_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) {
            Log::error(std::string("cannot make the off-screen surface: ") + SDL_GetError());
            return false;
        }
        surface_ = s;
        renderer_ = SDL_CreateSoftwareRenderer(s);
        if (!renderer_) {
            Log::error(std::string("cannot make the software renderer: ") + SDL_GetError());
            return false;
        }
        software_ = true;
    } else {
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const bool driverAsked = asked && *asked;
        auto unset = [](const char* name) {
            const char* v = SDL_getenv(name);
            return !v || !*v;
        };
        if (!driverAsked && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
            // Said before SDL probes the drivers (and their libraries print their own complaints).
            Log::error(std::string("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set): ") +
                       kNoDisplayWaysOut);
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::error(std::string("cannot start video (") + SDL_GetError() + "): " + kNoDisplayWaysOut);
            return false;
        }
        videoInit_ = true;
        // Without a reachable display SDL falls back to a driver that draws nowhere, and the game
        // would run unseen for ever. Those drivers only count when asked for by name (the tests do).
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string_view name = driver ? driver : "";
        if ((name.empty() || name == "offscreen" || name == "dummy") && !driverAsked) {
            Log::error("no display to open a window on (the display in DISPLAY or WAYLAND_DISPLAY cannot be reached): " +
                       std::string(kNoDisplayWaysOut));
            return false;
        }
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            Log::error(std::string("cannot open a window: ") + SDL_GetError());
            return false;
        }
        if (!o.forceSoftware) {
            Uint32 rf = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
            renderer_ = SDL_CreateRenderer(win(window_), -1, rf);
            if (!renderer_) Log::info(std::string("no accelerated renderer (") + SDL_GetError() + "), using software");
        }
        if (!renderer_) renderer_ = SDL_CreateRenderer(win(window_), -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            Log::error(std::string("cannot make a renderer: ") + SDL_GetError());
            return false;
        }
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(ren(renderer_), &info) == 0) {
        rendererName_ = info.name ? info.name : "";
        software_ = software_ || (info.flags & SDL_RENDERER_SOFTWARE) || rendererName_ == "software";
    }
    SDL_SetRenderDrawBlendMode(ren(renderer_), SDL_BLENDMODE_BLEND);
    refreshSize();
    fonts_ = std::make_unique<FontCache>();
    sprites_ = std::make_unique<SpriteCache>(*this);
    return true;
}

Graphics::~Graphics() {
    solids_.clear();
    sprites_.reset();
    fonts_.reset();
    if (renderer_) SDL_DestroyRenderer(ren(renderer_));
    if (surface_) SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
    if (window_) SDL_DestroyWindow(win(window_));
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_current == this) g_current = nullptr;
}

void Graphics::refreshSize() {
    int w = 0, h = 0;
    // A failed query or an empty size keeps the last good size.
    if (renderer_ && SDL_GetRendererOutputSize(ren(renderer_), &w, &h) == 0 && w > 0 && h > 0) {
        width_ = w;
        height_ = h;
    }
}

std::uint32_t Graphics::windowId() const { return window_ ? SDL_GetWindowID(win(window_)) : 0; }

void Graphics::setTitle(std::string_view title) {
    if (window_) SDL_SetWindowTitle(win(window_), std::string(title).c_str());
}

void Graphics::clear(gfx::Color c) {
    SDL_SetRenderDrawColor(ren(renderer_), c.r, c.g, c.b, c.a);
    SDL_RenderClear(ren(renderer_));
}

gfx::MirrorPath Graphics::mirrorPathInUse() const {
    if (mirrorPath_ != gfx::MirrorPath::Auto) return mirrorPath_;
    // A GPU flips for free; the software renderer builds a flipped surface for every such copy.
    return software_ ? gfx::MirrorPath::CachedTexture : gfx::MirrorPath::RendererFlip;
}

gfx::TurnPath Graphics::turnPathInUse() const {
    if (turnPath_ != gfx::TurnPath::Auto) return turnPath_;
    // The software renderer's rotating copy builds, scales and turns a temporary surface per call
    // (its triangles are not much cheaper); units wobble by a few degrees as they walk, so the same
    // few turns of each sprite come back every frame.
    return software_ ? gfx::TurnPath::CachedTexture : gfx::TurnPath::RendererTurn;
}

// The texture mirrored along x (flip 1), y (2) or both (3): a render-target copy made once, with
// the same pixels, blend and scale mode. Null when the renderer cannot make one (the caller then
// lets the renderer flip).
const Texture* Graphics::mirrored(const Texture& texture, int flip) {
    std::unique_ptr<Texture>& slot = texture.mirrors_[flip];
    if (slot) return slot->handle_ ? slot.get() : nullptr;
    SDL_Renderer* r = ren(renderer_);
    SDL_Texture* src = TextureAccess::sdl(texture);
    int w = 0, h = 0;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_QueryTexture(src, nullptr, nullptr, &w, &h);
    SDL_GetTextureScaleMode(src, &scale);
    SDL_Texture* m = renderIntoNewTarget(r, src, w, h, [&] {
        SDL_RenderCopyEx(r, src, nullptr, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    });
    if (!m) {
        Log::warning(std::string("cannot make a mirrored texture (") + SDL_GetError() + "); the renderer flips instead");
        slot = TextureAccess::wrap(nullptr, 0, 0, generation_);  // remembered: not tried again
        return nullptr;
    }
    SDL_SetTextureScaleMode(m, scale);
    slot = TextureAccess::wrap(m, w, h, generation_);
    slot->opaque_ = texture.opaque_;  // a flip moves every pixel, keeps each
    return slot.get();
}

// The texture (or its source rectangle) smoothly scaled to w x h, made the way the software
// renderer scales a copy into its temporary surface, so copying it unscaled gives the same pixels.
// Null when there is nothing to gain (not the software renderer, sharp scaling, no scaling) or
// the size is new: a size is cached on its second use in a row, so sizes that change every draw
// (particles growing) do not churn the cache.
const Texture* Graphics::scaledCopy(const Texture& texture, const int src[4], int w, int h) {
    if (!software_ || !scaledCache_ || w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
    SDL_Texture* from = TextureAccess::sdl(texture);
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_GetTextureScaleMode(from, &mode) != 0 || mode == SDL_ScaleModeNearest) return nullptr;
    const bool whole = src[2] <= 0 || src[3] <= 0;
    const int sx = whole ? 0 : src[0], sy = whole ? 0 : src[1];
    const int sw = whole ? texture.width() : src[2], sh = whole ? texture.height() : src[3];
    if (sw == w && sh == h) return nullptr;
    auto same = [&](const Texture::Scaled& e) {
        return e.w == w && e.h == h && e.srcX == sx && e.srcY == sy && e.srcW == sw && e.srcH == sh;
    };
    for (Texture::Scaled& e : texture.scaled_)
        if (same(e)) {
            e.used = ++scaledUses_;
            return e.texture && e.texture->handle_ ? e.texture.get() : nullptr;
        }
    Texture::Scaled& c = texture.candidate_;
    if (!same(c)) {
        c = {sx, sy, sw, sh, w, h, 0, nullptr};
        return nullptr;
    }
    c = {};
    SDL_Renderer* r = ren(renderer_);
    const SDL_Rect part{sx, sy, sw, sh};
    SDL_Texture* m = renderIntoNewTarget(r, from, w, h, [&] { SDL_RenderCopy(r, from, whole ? nullptr : &part, nullptr); });
    if (m) SDL_SetTextureScaleMode(m, mode);
    if (texture.scaled_.size() >= 4) {  // the least recently used size makes room
        auto oldest = std::min_element(texture.scaled_.begin(), texture.scaled_.end(),
                                       [](const Texture::Scaled& a, const Texture::Scaled& b) { return a.used < b.used; });
        texture.scaled_.erase(oldest);
    }
    texture.scaled_.push_back({sx, sy, sw, sh, w, h, ++scaledUses_, TextureAccess::wrap(m, w, h, generation_)});
    if (m && texture.opaque_) texture.scaled_.back().texture->opaque_ = opaqueTarget(r, m, w, h);
    return m ? texture.scaled_.back().texture.get() : nullptr;
}

// A turned quad (x, y, w, h: its positive rectangle; flip: SDL's flags) from a copy turned to the
// nearest quarter degree about its centre, placed so the centre lands where turning about the
// pivot puts it, and copied plainly. False when it is not cached (yet): the caller draws it.
bool Graphics::drawTurnedCopy(const Texture& texture, const gfx::Quad& q, float x, float y, float w, float h, int flip) {
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    if (iw <= 0 || ih <= 0 || iw > 1024 || ih > 1024 || !std::isfinite(q.angle)) return false;
    float turn = std::remainder(q.angle, 360.0f);
    const int quarter = static_cast<int>(std::lround(turn * 4.0f));
    const bool whole = !(q.srcW > 0 && q.srcH > 0);
    Texture::Turned key{whole ? 0 : q.srcX, whole ? 0 : q.srcY, whole ? 0 : q.srcW, whole ? 0 : q.srcH, iw, ih, flip, quarter, 0, nullptr};
    auto same = [&](const Texture::Turned& e) {
        return e.w == key.w && e.h == key.h && e.flip == key.flip && e.quarterDegrees == key.quarterDegrees &&
               e.srcX == key.srcX && e.srcY == key.srcY && e.srcW == key.srcW && e.srcH == key.srcH;
    };
    const Texture* made = nullptr;
    for (Texture::Turned& e : texture.turned_)
        if (same(e)) {
            e.used = ++scaledUses_;
            made = e.texture.get();
            if (!made || !made->handle_) return false;
            break;
        }
    SDL_Renderer* r = ren(renderer_);
    const float rad = quarter * 0.25f * 0.017453292519943295f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    if (!made) {
        if (!same(texture.turnedCandidate_)) {
            texture.turnedCandidate_ = std::move(key);
            return false;
        }
        texture.turnedCandidate_ = {};
        // The source at the drawn size (smoothly scaled once), then turned into a transparent copy.
        const int part[4] = {key.srcX, key.srcY, key.srcW, key.srcH};
        const Texture* sc = scaledCopy(texture, part, iw, ih);
        if (!sc) sc = scaledCopy(texture, part, iw, ih);  // a new size: the second ask makes it
        SDL_Texture* from = sc ? TextureAccess::sdl(*sc) : TextureAccess::sdl(texture);
        const SDL_Rect partRect{key.srcX, key.srcY, key.srcW, key.srcH};
        const SDL_Rect* fromPart = sc || whole ? nullptr : &partRect;
        const int bw = static_cast<int>(std::ceil(std::fabs(iw * cs) + std::fabs(ih * sn))) + 2;
        const int bh = static_cast<int>(std::ceil(std::fabs(iw * sn) + std::fabs(ih * cs))) + 2;
        SDL_Texture* m = renderIntoNewTarget(r, from, bw, bh, [&] {
            const SDL_Rect inside{(bw - iw) / 2, (bh - ih) / 2, iw, ih};
            SDL_RenderCopyEx(r, from, fromPart, &inside, quarter * 0.25, nullptr, static_cast<SDL_RendererFlip>(flip));
        });
        if (texture.turned_.size() >= 32) {
            auto oldest = std::min_element(texture.turned_.begin(), texture.turned_.end(),
                                           [](const Texture::Turned& a, const Texture::Turned& b) { return a.used < b.used; });
            texture.turned_.erase(oldest);
        }
        key.used = ++scaledUses_;
        key.texture = TextureAccess::wrap(m, bw, bh, generation_);
        texture.turned_.push_back(std::move(key));
        made = texture.turned_.back().texture.get();
        if (!m) return false;
    }
    // Where the rectangle's centre goes when the quad turns about its pivot.
    const float px = q.x + q.pivotX, py = q.y + q.pivotY;
    const float dx = x + w * 0.5f - px, dy = y + h * 0.5f - py;
    const float cx = px + dx * cs - dy * sn, cy = py + dx * sn + dy * cs;
    const SDL_Rect inside{(made->width() - iw) / 2, (made->height() - ih) / 2, iw, ih};
    SDL_Texture* mt = TextureAccess::sdl(*made);
    SDL_SetTextureColorMod(mt, q.tint.r, q.tint.g, q.tint.b);
    SDL_SetTextureAlphaMod(mt, q.tint.a);
    const SDL_FRect at{std::floor(cx - inside.x - iw * 0.5f + 0.5f), std::floor(cy - inside.y - ih * 0.5f + 0.5f),
                       static_cast<float>(made->width()), static_cast<float>(made->height())};
    return SDL_RenderCopyF(r, mt, nullptr, &at) == 0;
}

// The quad as two triangles; mirroring swaps the texture coordinates, so the renderer never flips.
bool Graphics::drawGeometry(const Texture& texture, const gfx::Quad& q, bool fx, bool fy) {
    SDL_Texture* t = TextureAccess::sdl(texture);
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    if (!(tw > 0) || !(th > 0)) return false;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (q.srcW > 0 && q.srcH > 0) {
        u0 = q.srcX / tw, v0 = q.srcY / th, u1 = (q.srcX + q.srcW) / tw, v1 = (q.srcY + q.srcH) / th;
    }
    if (fx) std::swap(u0, u1);
    if (fy) std::swap(v0, v1);
    // Corners of the positive rectangle (x, y, w, h), turned clockwise about (x + pivotX, y + pivotY).
    const float x = q.w < 0 ? q.x + q.w : q.x, y = q.h < 0 ? q.y + q.h : q.y;
    const float w = std::fabs(q.w), h = std::fabs(q.h);
    const float cx = q.x + q.pivotX, cy = q.y + q.pivotY;
    // Quarter turns exactly, so their corners land on whole pixels as the unturned ones do.
    const float turns = q.angle / 90.0f;
    float cs, sn;
    if (turns == std::floor(turns)) {
        static const float kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
        const int k = ((static_cast<int>(turns) % 4) + 4) % 4;
        cs = kCos[k], sn = kSin[k];
    } else {
        const float rad = q.angle * 0.017453292519943295f;
        cs = std::cos(rad), sn = std::sin(rad);
    }
    auto at = [&](float px, float py) {
        float dx = px - cx, dy = py - cy;
        return SDL_FPoint{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
    };
    const SDL_Color c{q.tint.r, q.tint.g, q.tint.b, q.tint.a};
    SDL_Vertex v[4] = {{at(x, y), c, {u0, v0}},
                       {at(x + w, y), c, {u1, v0}},
                       {at(x + w, y + h), c, {u1, v1}},
                       {at(x, y + h), c, {u0, v1}}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return SDL_RenderGeometry(ren(renderer_), t, v, 4, indices, 6) == 0;
}

void Graphics::draw(const Texture& texture, const gfx::Quad& q) {
    SDL_Texture* t = TextureAccess::sdl(texture);
    if (!t || texture.generation() != generation_ || q.w == 0 || q.h == 0 || q.tint.a == 0) return;
    SDL_Rect src{q.srcX, q.srcY, q.srcW, q.srcH};
    // Negative sizes mirror: SDL wants a positive rectangle and a flip flag.
    bool fx = q.flipX, fy = q.flipY;
    SDL_FRect dst{q.x, q.y, q.w, q.h};
    SDL_FPoint centre{q.pivotX, q.pivotY};
    if (dst.w < 0) {
        dst.w = -dst.w;
        dst.x -= dst.w;
        centre.x += dst.w;
        fx = !fx;
    }
    if (dst.h < 0) {
        dst.h = -dst.h;
        dst.y -= dst.h;
        centre.y += dst.h;
        fy = !fy;
    }
    int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
    const bool whole = !(q.srcW > 0 && q.srcH > 0);
    const Texture* used = &texture;  // the texture drawn: this one or its mirrored copy
    float angle = q.angle;
    if (angle != 0) {
        switch (turnPathInUse()) {
            case gfx::TurnPath::Ignored: angle = 0; break;
            case gfx::TurnPath::CachedTexture:
                if (drawTurnedCopy(texture, q, dst.x, dst.y, dst.w, dst.h, flip)) return;
                break;
            case gfx::TurnPath::Geometry: {
                // Triangles sample the nearest texel: give them the copy already smoothly scaled.
                const int part[4] = {q.srcX, q.srcY, q.srcW, q.srcH};
                if (const Texture* sc = scaledCopy(texture, part, static_cast<int>(dst.w), static_cast<int>(dst.h))) {
                    gfx::Quad whole1 = q;
                    whole1.srcX = whole1.srcY = whole1.srcW = whole1.srcH = 0;
                    if (drawGeometry(*sc, whole1, fx, fy)) return;
                }
                if (drawGeometry(texture, q, fx, fy)) return;
                break;
            }
            default: break;
        }
    }
    if (flip != 0) {
        switch (mirrorPathInUse()) {
            case gfx::MirrorPath::Ignored: flip = 0; break;
            case gfx::MirrorPath::CachedTexture:
                if (const Texture* m = mirrored(texture, flip)) {
                    // The same source rectangle, seen in the mirrored copy.
                    t = TextureAccess::sdl(*m);
                    used = m;
                    if (!whole) {
                        if (fx) src.x = texture.width() - (src.x + src.w);
                        if (fy) src.y = texture.height() - (src.y + src.h);
                    }
                    flip = 0;
                }
                break;
            case gfx::MirrorPath::Geometry:
                if (drawGeometry(texture, q, fx, fy)) return;
                break;
            default: break;
        }
    }
    if (flip == 0 && angle == 0) {
        // A smooth scaled copy from the copy already scaled to this size (the renderer rounds the
        // destination's size down the same way).
        const int part[4] = {whole ? 0 : src.x, whole ? 0 : src.y, whole ? 0 : src.w, whole ? 0 : src.h};
        const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
        if (const Texture* sc = scaledCopy(*used, part, w, h)) {
            SDL_Texture* st = TextureAccess::sdl(*sc);
            SDL_SetTextureColorMod(st, q.tint.r, q.tint.g, q.tint.b);
            SDL_SetTextureAlphaMod(st, q.tint.a);
            const float exact[4] = {dst.x, dst.y, static_cast<float>(w), static_cast<float>(h)};
            copyOver(*sc, st, nullptr, exact, q.tint);
            return;
        }
    }
    SDL_SetTextureColorMod(t, q.tint.r, q.tint.g, q.tint.b);
    SDL_SetTextureAlphaMod(t, q.tint.a);
    const SDL_Rect* from = whole ? nullptr : &src;
    if (flip == 0 && angle == 0) {
        // The plain copy: the software renderer's rotating path builds a temporary surface per call.
        const float to[4] = {dst.x, dst.y, dst.w, dst.h};
        copyOver(*used, t, from, to, q.tint);
        return;
    }
    SDL_RenderCopyExF(ren(renderer_), t, from, &dst, angle, &centre, static_cast<SDL_RendererFlip>(flip));
}

// An upright copy; an opaque texture drawn untinted is copied without blending: blending a fully
// opaque pixel gives the pixel itself, and SDL's software renderer copies several times faster.
void Graphics::copyOver(const Texture& texture, void* sdlTexture, const void* srcRect, const float to[4],
                        gfx::Color tint) {
    auto* t = static_cast<SDL_Texture*>(sdlTexture);
    const auto* from = static_cast<const SDL_Rect*>(srcRect);
    const SDL_FRect dst{to[0], to[1], to[2], to[3]};
    if (texture.opaque_ && tint == gfx::Color{}) {
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(t, &mode);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_RenderCopyF(ren(renderer_), t, from, &dst);
        SDL_SetTextureBlendMode(t, mode);
        return;
    }
    SDL_RenderCopyF(ren(renderer_), t, from, &dst);
}

void Graphics::fillRect(float x, float y, float w, float h, gfx::Color c) {
    SDL_SetRenderDrawColor(ren(renderer_), c.r, c.g, c.b, c.a);
    SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(ren(renderer_), &r);
}

namespace {

// Blends one colour over a rectangle of an ARGB8888 surface exactly as SDL's blit of a surface of
// that colour with per-pixel alpha does (its MMX blitter, the one picked on x86-64): every channel
// becomes (source * alpha >> 8) + (destination * (255 - alpha) >> 8), the alpha channel taking
// 255 for its source; alpha 255 copies. Four pixels at a time with SSE2.
void blendSolidArgb(SDL_Surface* s, const SDL_Rect& at, gfx::Color c) {
    const Uint32 inv = 255u - c.a;
    const Uint32 sa = (255u * c.a) >> 8, sr = (Uint32{c.r} * c.a) >> 8, sg = (Uint32{c.g} * c.a) >> 8,
                 sb = (Uint32{c.b} * c.a) >> 8;
    const Uint32 opaque = 0xff000000u | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | Uint32{c.b};
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(static_cast<short>(inv));
    const __m128i add = _mm_set_epi16(static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg),
                                      static_cast<short>(sb), static_cast<short>(sa), static_cast<short>(sr),
                                      static_cast<short>(sg), static_cast<short>(sb));
#endif
    for (int row = 0; row < at.h; ++row) {
        Uint32* p = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(s->pixels) +
                                              static_cast<std::ptrdiff_t>(at.y + row) * s->pitch) + at.x;
        int i = 0;
        if (c.a == 255) {
            std::fill(p, p + at.w, opaque);
            continue;
        }
#if defined(__SSE2__)
        for (; i + 4 <= at.w; i += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
            lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo, k), 8), add);
            hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(hi, k), 8), add);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < at.w; ++i) {
            const Uint32 d = p[i];
            p[i] = ((sa + ((d >> 24) * inv >> 8)) << 24) | ((sr + (((d >> 16) & 255) * inv >> 8)) << 16) |
                   ((sg + (((d >> 8) & 255) * inv >> 8)) << 8) | (sb + ((d & 255) * inv >> 8));
        }
    }
}

}  // namespace

void Graphics::fillSolid(int x, int y, int w, int h, gfx::Color c) {
    if (w <= 0 || h <= 0 || c.a == 0) return;
    SDL_Renderer* r = ren(renderer_);
    auto* target = static_cast<SDL_Surface*>(surface_);
    if (target && target->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_GetRenderTarget(r)) {
        // Headless: blended straight into the frame, after what is queued before it.
        SDL_Rect at{x, y, w, h};
        const SDL_Rect frame{0, 0, target->w, target->h};
        if (!SDL_IntersectRect(&at, &frame, &at)) return;
        if (SDL_RenderIsClipEnabled(r)) {
            SDL_Rect clip{};
            SDL_RenderGetClipRect(r, &clip);
            if (!SDL_IntersectRect(&at, &clip, &at)) return;
        }
        SDL_RenderFlush(r);
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        blendSolidArgb(target, at, c);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        return;
    }
    Solid* hit = nullptr;
    for (Solid& e : solids_)
        if (e.w == w && e.h == h && e.colour == c) hit = &e;
    if (!hit) {
        // ARGB8888: the format SDL fills a blended triangle's surface in on these targets.
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        void* pixels = nullptr;
        int pitch = 0;
        if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
            if (t) SDL_DestroyTexture(t);
            fillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), c);
            return;
        }
        const Uint32 value = (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | Uint32{c.b};
        for (int row = 0; row < h; ++row) {
            Uint32* p = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(row) * pitch);
            std::fill(p, p + w, value);
        }
        SDL_UnlockTexture(t);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        if (solids_.size() >= 4) {  // the least recently used makes room
            auto oldest = std::min_element(solids_.begin(), solids_.end(),
                                           [](const Solid& a, const Solid& b) { return a.used < b.used; });
            solids_.erase(oldest);
        }
        solids_.push_back({w, h, c, 0, TextureAccess::wrap(t, w, h, generation_)});
        hit = &solids_.back();
    }
    hit->used = ++scaledUses_;
    SDL_Texture* t = TextureAccess::sdl(*hit->texture);
    const SDL_Rect at{x, y, w, h};
    SDL_RenderCopy(r, t, nullptr, &at);
}

Image Graphics::readPixels() {
    Image img(width_, height_);
    // RGBA32 names a byte order, r g b a on any machine, which is how Image stores its pixels;
    // rows are packed at width * 4 bytes.
    if (SDL_RenderReadPixels(ren(renderer_), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), width_ * 4) != 0) {
        Log::error(std::string("cannot read the frame back: ") + SDL_GetError());
        return {};
    }
    return img;
}

void Graphics::captureOnPresent(std::filesystem::path file) {
    // A second request before the next present() replaces the file of the first.
    captureNext_ = true;
    captureFile_ = std::move(file);
}

void Graphics::present() {
    if (captureNext_) {
        captureNext_ = false;
        // Read before SDL_RenderPresent, after which the back buffer's content is no longer
        // defined.
        lastCapture_ = readPixels();
        lastCaptureSaved_ = false;
        if (!captureFile_.empty()) {
            lastCaptureSaved_ = !lastCapture_.empty() && lastCapture_.savePng(captureFile_);
            if (lastCaptureSaved_) Log::info("screenshot written to " + captureFile_.string());
        }
    }
    SDL_RenderPresent(ren(renderer_));
}

std::unique_ptr<Texture> Graphics::createTexture(const Image& image, bool smooth) {
    if (image.empty()) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error(std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(ren(renderer_), s);
    const bool opaque = TextureAccess::opaque(s);
    SDL_FreeSurface(s);
    if (!t) {
        Log::error(std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (smooth) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto out = TextureAccess::wrap(t, image.width, image.height, generation_);
    out->opaque_ = opaque;
    return out;
}

std::unique_ptr<Texture> Graphics::renderText(const Font& font, std::string_view utf8, int wrapWidth,
                                              gfx::TextAlign align) {
    if (utf8.empty()) return nullptr;
    std::string text(utf8);
    SDL_Color white{255, 255, 255, 255};
    // The alignment is stored in the font, which callers can share through the cache, so it is set
    // before each rendering.
    TTF_SetFontWrappedAlign(FontAccess::sdl(font), align == gfx::TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                                   : align == gfx::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                                    : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(FontAccess::sdl(font), text.c_str(), white,
                                                    wrapWidth > 0 ? static_cast<Uint32>(wrapWidth) : 0);
    if (!s) {
        Log::warning(std::string("cannot draw text: ") + TTF_GetError());
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(ren(renderer_), s);
    int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (!t) {
        Log::error(std::string("cannot make a text texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return TextureAccess::wrap(t, w, h, generation_);
}

}  // namespace eng
