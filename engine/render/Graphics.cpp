#include "engine/render/Graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstring>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/render/SdlAccess.h"

namespace eng {
namespace {

Graphics* g_current = nullptr;
std::atomic<std::uint64_t> g_generation{0};

SDL_Window* win(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* ren(void* p) { return static_cast<SDL_Renderer*>(p); }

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

void Graphics::draw(const Texture& texture, const gfx::Quad& q) {
    SDL_Texture* t = TextureAccess::sdl(texture);
    if (!t || texture.generation() != generation_ || q.w == 0 || q.h == 0 || q.tint.a == 0) return;
    SDL_SetTextureColorMod(t, q.tint.r, q.tint.g, q.tint.b);
    SDL_SetTextureAlphaMod(t, q.tint.a);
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
    const SDL_Rect* from = q.srcW > 0 && q.srcH > 0 ? &src : nullptr;
    if (flip == 0 && q.angle == 0) {
        // The plain copy: the software renderer's rotating path builds a temporary surface per call.
        SDL_RenderCopyF(ren(renderer_), t, from, &dst);
        return;
    }
    SDL_RenderCopyExF(ren(renderer_), t, from, &dst, q.angle, &centre, static_cast<SDL_RendererFlip>(flip));
}

void Graphics::fillRect(float x, float y, float w, float h, gfx::Color c) {
    SDL_SetRenderDrawColor(ren(renderer_), c.r, c.g, c.b, c.a);
    SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(ren(renderer_), &r);
}

Image Graphics::readPixels() {
    Image img(width_, height_);
    if (SDL_RenderReadPixels(ren(renderer_), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), width_ * 4) != 0) {
        Log::error(std::string("cannot read the frame back: ") + SDL_GetError());
        return {};
    }
    return img;
}

void Graphics::captureOnPresent(std::filesystem::path file) {
    captureNext_ = true;
    captureFile_ = std::move(file);
}

void Graphics::present() {
    if (captureNext_) {
        captureNext_ = false;
        lastCapture_ = readPixels();
        lastCaptureSaved_ = false;
        if (!captureFile_.empty()) {
            lastCaptureSaved_ = !lastCapture_.empty() && lastCapture_.savePng(captureFile_);
            if (lastCaptureSaved_) Log::info("screenshot written to " + captureFile_.string());
        }
    }
    SDL_RenderPresent(ren(renderer_));
}

std::unique_ptr<Texture> Graphics::createTexture(const Image& image) {
    if (image.empty()) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error(std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(ren(renderer_), s);
    SDL_FreeSurface(s);
    if (!t) {
        Log::error(std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return TextureAccess::wrap(t, image.width, image.height, generation_);
}

std::unique_ptr<Texture> Graphics::renderText(const Font& font, std::string_view utf8, int wrapWidth,
                                              gfx::TextAlign align) {
    if (utf8.empty()) return nullptr;
    std::string text(utf8);
    SDL_Color white{255, 255, 255, 255};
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
