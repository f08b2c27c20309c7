// Costs of the app shell's on-screen pieces, headless:
// - BM_TypingLongLineFrame: the title screen ("MainMenu", a headless application at 1280x720 with
//   SDL's software renderer) while the dialogue display types a 300-character line (Vietnamese and
//   English, with commas and full stops) one character a frame: one whole frame per iteration, the
//   update (the typing routine, the growing label laid out again) and the drawing (the label
//   rasterised again, the title behind it, present). A new line starts when the last one has
//   finished. Counters: `idle_ms` = the same title's frame with no dialogue, timed in the same run
//   just before; `vs_idle` = typing frame / idle frame; `frames_per_line`; `rasterised/frame`
//   = text pictures made per frame.
// - BM_FrameCounterFrames: the debug frame counter (`UIFPS`) over many frames whose times change
//   every frame, so that its label changes at every interval, in each of its three modes; counters
//   `allocs/frame` (allocations made by the counter across the timed frames, per frame; the goal is
//   0) and `label_changes`.
#include "bench/AllocationCount.h"  // first: see there

#include <benchmark/benchmark.h>

#include "bench/GameSetUp.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/fx/FxTypes.h"
#include "engine/graph/DialogueEvents.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8Text.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/dialogue/UGUIDialogue.h"
#include "game/shared/SharedRegistry.h"
#include "game/shell/UIFPS.h"

namespace fs = std::filesystem;

namespace {

fs::path dataDir() {
    static const fs::path dir = bench::processDataDir("shell");
    return dir;
}

void prepare() { bench::prepareGame(); }

// 300 characters (whole characters: a letter with its marks counts once).
std::string longLine() {
    const std::string sentence = "Quân địch đang tới, hãy giữ vững tường thành! Zombies march down the lane, hold them back. ";
    std::string all;
    while (all.size() < 4 * 300) all += sentence;
    std::size_t at = 0;
    for (int n = 0; n < 300; ++n) at = eng::utf8::nextCluster(all, at);
    return all.substr(0, at);
}

// The title screen in a headless application, the guide's talks already seen (so only the line
// given here is on the display).
struct Title {
    std::unique_ptr<eng::Application> app;
    UGUIDialogue* display = nullptr;

    Title() {
        prepare();
        GameManager::destroyInstanceForTests();
        GameData::destroyInstanceForTests();
        eng::SettingsStore::resetForTests(dataDir());
        eng::SaveFile::resetForTests(dataDir());
        eng::SaveFile::get().setBool("TUTQuillet", true);
        eng::SaveFile::get().setBool("TUTNhanThuong", true);
        eng::SaveFile::get().save();
        eng::AppOptions o;
        o.headless = true;
        o.dataDir = dataDir();
        o.scene = "MainMenu";
        app = std::make_unique<eng::Application>(o);
        if (!app->start()) {
            app.reset();
            return;
        }
        for (int i = 0; i < 30; ++i) app->step();
        display = eng::findObjectOfType<UGUIDialogue>();
    }
    ~Title() {
        if (app) app->finish();
    }
};

void BM_TypingLongLineFrame(benchmark::State& state) {
    Title title;
    if (!title.app || !title.display) {
        state.SkipWithError("the title screen with its dialogue display did not start");
        return;
    }
    using clock = std::chrono::steady_clock;
    // The same screen without a dialogue, side by side.
    constexpr int kIdle = 120;
    auto idleBegin = clock::now();
    for (int i = 0; i < kIdle; ++i) title.app->step();
    double idle = std::chrono::duration<double>(clock::now() - idleBegin).count() / kIdle;

    const std::string line = longLine();
    int finished = 0;
    bool speaking = false;
    auto say = [&] {
        eng::SubtitlesRequestInfo info;
        info.actor.name = "Quillet";
        info.actor.portrait = "dialogue/quillet";
        info.actor.dialogueColor = eng::Color(1, 1, 1, 1);
        info.statement = {line, ""};
        info.Continue = [&] {
            ++finished;
            speaking = false;
        };
        speaking = true;
        eng::DialogueEvents::raiseSubtitles(info);
    };
    std::uint64_t rasterised = eng::TextBase::rasterizations();
    double typing = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (!speaking) say();
        auto begin = clock::now();
        title.app->step();
        double t = std::chrono::duration<double>(clock::now() - begin).count();
        state.SetIterationTime(t);
        typing += t;
        ++frames;
    }
    state.counters["idle_ms"] = idle * 1e3;
    state.counters["vs_idle"] = frames > 0 && idle > 0 ? typing / static_cast<double>(frames) / idle : 0;
    state.counters["frames_per_line"] = finished > 0 ? static_cast<double>(frames) / finished : 0;
    state.counters["rasterised/frame"] =
        frames > 0 ? static_cast<double>(eng::TextBase::rasterizations() - rasterised) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_TypingLongLineFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_FrameCounterFrames(benchmark::State& state) {
    prepare();
    eng::Engine::reset();
    eng::GameObject& go = eng::GameObject::create("FPS");
    auto* label = go.addComponent<eng::Text>();
    auto* counter = go.addComponent<UIFPS>();
    counter->Mode = static_cast<UIFPS::Modes>(state.range(0));
    eng::Engine::runFrames(1, 1.0f / 60.0f);  // starts it
    // Frame times that move the rate about, past the 300 cap and back, frame after frame.
    const std::array<float, 7> times = {1 / 60.0f, 1 / 30.0f, 1 / 45.0f, 1 / 144.0f, 1 / 500.0f, 1 / 24.0f, 1 / 90.0f};
    std::size_t k = 0;
    for (int i = 0; i < 200; ++i) counter->step(1.0f, times[k++ % times.size()]);  // every label seen once
    std::string last = label->text;
    std::int64_t changes = 0;
    std::uint64_t before = g_allocations;
    for (auto _ : state) {
        counter->step(1.0f, times[k++ % times.size()]);
        if (label->text != last) {
            ++changes;
            last.assign(label->text);  // capacity kept: `last` grows at most once
        }
    }
    std::uint64_t allocs = g_allocations - before;
    state.counters["allocs/frame"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["label_changes"] = static_cast<double>(changes);
    eng::Engine::reset();
}
BENCHMARK(BM_FrameCounterFrames)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
