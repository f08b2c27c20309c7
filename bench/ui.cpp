// Cost of the UI per frame: a screen of N rows (image, label, button) in a scroll view with a
// vertical layout group and a content size fitter, under a scaled canvas. Measured: the UI pass
// (placement and layout), drawing on a headless 1280 x 720 device (steady state: text pictures
// cached), and routing one press (the raycast through every canvas).
#include "bench/AllocationCount.h"  // first: see there

#include <benchmark/benchmark.h>

#include "bench/HeadlessDevice.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/ui/Ui.h"

namespace {

using namespace eng;

// Owns the device but not the objects, which belong to the engine: the destructor resets the whole
// engine, so two of these must not be alive at once.
struct Screenful {
    std::unique_ptr<Graphics> graphics;

    explicit Screenful(int rows) {
        graphics = bench::headlessDevice();

        GameObject& canvas = bench::scaledCanvas({1920, 1080});
        // On a 1280 x 720 screen both axes give the same scale (1280 / 1920 = 720 / 1080 = 2/3),
        // so the blend between them does not alter the result.
        canvas.getComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;

        GameObject& view = createUiObject("Scroll", &canvas.transform());
        // With a zero size delta the anchors alone set the size: 80% of the canvas each way, 1536
        // x 864 units.
        view.getComponent<RectTransform>()->setAnchors({0.1f, 0.1f}, {0.9f, 0.9f});
        view.getComponent<RectTransform>()->setSizeDelta({0, 0});
        view.addComponent<UIImage>()->color = Color{0.1f, 0.1f, 0.1f, 1};
        auto* scroll = view.addComponent<ScrollRect>();
        GameObject& content = createUiObject("Content", &view.transform());
        auto* crt = content.getComponent<RectTransform>();
        // Stretched along the top edge with its pivot there, so the content grows downwards as the
        // fitter makes it taller.
        crt->setAnchors({0, 1}, {1, 1});
        crt->setPivot({0.5f, 1});
        crt->setSizeDelta({0, 0});
        auto* list = content.addComponent<VerticalLayoutGroup>();
        list->spacing = 4;
        // Rows keep their preferred 60 units instead of sharing out spare height. Leaving padding
        // aside, 20 rows need 20 x 60 + 19 x 4 = 1276 units and 200 rows need 12796, both taller
        // than the view.
        list->childForceExpandHeight = false;
        content.addComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        scroll->content = crt;
        for (int i = 0; i < rows; ++i) {
            GameObject& row = createUiObject("row" + std::to_string(i), &content.transform());
            row.addComponent<UIImage>()->color = Color{0.2f, 0.3f, 0.4f, 1};
            row.addComponent<LayoutElement>()->preferredHeight = 60;
            row.addComponent<Button>();
            GameObject& label = createUiObject("label", &row.transform());
            label.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
            // The anchors stretch with the row, so the negative delta makes the label 20 units
            // narrower than it.
            label.getComponent<RectTransform>()->setSizeDelta({-20, 0});
            auto* t = label.addComponent<Text>();
            // The row number makes every label different, so no two rows can share a text picture.
            t->text = "Người chơi " + std::to_string(i) + ": xin chào cả nhà!";
            t->fontSize = 28;
            t->alignment = TextAnchor::MiddleLeft;
        }
        Canvas::forceUpdateCanvases();
        UiSystem::render(*graphics);  // text pictures are made on the first frame
    }
    ~Screenful() {
        // Objects go first, while the device that drew them still exists.
        Engine::reset();
        graphics.reset();
    }
};

void BM_UiLayoutPass(benchmark::State& state) {
    Screenful s(static_cast<int>(state.range(0)));
    // One untimed pass takes any first-time growth, so that the allocation counter shows the
    // steady state.
    UiSystem::updateLayout();
    std::uint64_t before = g_allocations;
    for (auto _ : state) UiSystem::updateLayout();
    state.counters["allocs/pass"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_UiLayoutPass)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_UiDraw(benchmark::State& state) {
    Screenful s(static_cast<int>(state.range(0)));
    // Read after the set-up has drawn once, so only pictures made again during the loop are
    // counted. This counter is a total, while the allocations are per frame.
    std::uint64_t before = TextBase::rasterizations();
    std::uint64_t allocs = g_allocations;
    for (auto _ : state) {
        s.graphics->clear({0, 0, 0, 255});
        UiSystem::render(*s.graphics);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(g_allocations - allocs) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["drawn"] = static_cast<double>(UiSystem::drawnGraphics());
    state.counters["rasterised"] = static_cast<double>(TextBase::rasterizations() - before);
}
BENCHMARK(BM_UiDraw)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_UiRaycast(benchmark::State& state) {
    Screenful s(static_cast<int>(state.range(0)));
    // Declared outside the loop so that its storage can be reused from one press to the next.
    std::vector<GameObject*> hits;
    for (auto _ : state) {
        // This point lies inside the scroll view, which covers x 128 to 1152 and y 72 to 648 on a
        // 1280 x 720 screen.
        EventSystem::raycastAll({640, 500}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_UiRaycast)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
