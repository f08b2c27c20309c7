#pragma once
// What the benchmarks that draw start from: SDL's dummy video driver with the software renderer
// (as a machine without a GPU draws), the log quiet, the source assets, a fresh engine with the UI
// types, and a headless 1280 x 720 device that the screen takes its size from.
#include <cstdlib>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/ui/Ui.h"

namespace bench {

inline std::unique_ptr<eng::Graphics> headlessDevice() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
    eng::Log::setEcho(false);
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    eng::Engine::reset();
    eng::registerUiTypes();
    eng::GraphicsOptions o;
    o.headless = true;
    std::unique_ptr<eng::Graphics> graphics = eng::Graphics::create(o);
    eng::Screen::setSize(graphics->width(), graphics->height());
    return graphics;
}

// A canvas scaled with the screen from `reference` pixels.
inline eng::GameObject& scaledCanvas(eng::Vec2 reference) {
    eng::GameObject& canvas = eng::createUiObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    auto* scaler = canvas.addComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = reference;
    return canvas;
}

}  // namespace bench
