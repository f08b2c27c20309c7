// Frame cost of the render path: a headless 1280 x 720 frame with N sprites (sorted by layer and
// order, drawn by the software renderer), and the same frame loop with nothing to draw.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

struct Scene {
    std::unique_ptr<eng::Graphics> graphics;

    explicit Scene(int sprites) {
        eng::Log::setEcho(false);
        eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
        eng::Engine::reset();
        eng::RenderSystem::registerTypes();
        eng::RenderSystem::install();
        eng::GraphicsOptions o;
        o.headless = true;
        graphics = eng::Graphics::create(o);
        eng::GameObject& cam = eng::GameObject::create("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        cam.addComponent<eng::Camera>();
        for (int i = 0; i < sprites; ++i) {
            eng::GameObject& o = eng::GameObject::create("unit");
            o.transform().setPosition({-8.0f + (i % 40) * 0.4f, -4.0f + (i / 40 % 20) * 0.4f, 0});
            auto* r = o.addComponent<eng::SpriteRenderer>();
            r->sprite = "boot/hero";
            r->sortingOrder = 1000000 - i * 37 % 1000;
        }
    }
    ~Scene() {
        eng::Engine::reset();
        eng::RenderSystem::uninstall();
        graphics.reset();
    }
};

void BM_HeadlessFrameWithSprites(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    eng::Engine::runFrame(1.0f / 60);  // textures load on the first frame
    for (auto _ : state) {
        eng::Engine::runFrame(1.0f / 60);
        scene.graphics->present();
    }
    state.counters["drawn"] = static_cast<double>(eng::RenderSystem::drawnLastFrame());
}
BENCHMARK(BM_HeadlessFrameWithSprites)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
