// The score table and the profile editor.
// - BM_TableRebuild: the top-scores panel of prefabs/online/HighScore.json (shown) rebuilt from N
//   records: the old rows destroyed, N rows copied from the row template and filled, the engine's
//   frame (the rows' starts, freeing the old rows), then the UI layout pass and the draw on a
//   headless 1280 x 720 device (software renderer).
//   Goal: < 2 ms for 20 rows.
// - BM_AvatarSlotPass: the profile editor's per-frame slot pass (prefabs/online/Profile.json, panel
//   open) over 30 sprites in the steady state: slot count kept, ring and pictures checked, listeners
//   kept. Counter allocs/pass. Goal: < 50 µs and no allocation.
#include "bench/AllocationCount.h"  // first: see there

#include <benchmark/benchmark.h>

#include "bench/HeadlessDevice.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/online/profile/UIAvatar.h"
#include "game/online/score/HighScoreTable.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/online/score/UploadScore.h"

namespace {

using namespace eng;

struct Stage {
    std::unique_ptr<Graphics> graphics;
    GameObject* root = nullptr;

    explicit Stage(const char* prefab) {
        graphics = bench::headlessDevice();
        SettingsStore::resetForTests(std::filesystem::temp_directory_path() / "basekeep-bench-online");
        registerGameTypes();
        GameObject& canvas = bench::scaledCanvas({1280, 720});
        root = SceneManager::instantiatePrefab(prefab, &canvas.transform());
        Engine::runFrame(1.0f / 60.0f);
    }
    ~Stage() {
        Engine::reset();
        graphics.reset();
    }
    void draw() {
        UiSystem::updateLayout();
        graphics->clear({0, 0, 0, 255});
        UiSystem::render(*graphics);
    }
};

void BM_TableRebuild(benchmark::State& state) {
    Stage s("prefabs/online/HighScore.json");
    auto* u = s.root->getComponent<UploadScore>();
    std::vector<UploadScoreData> records;
    for (int i = 0; i < state.range(0); ++i)
        records.push_back({"id", "basekeep", "0", "Người chơi " + std::to_string(i), 5000 - i, std::to_string(i % 8)});
    u->scores = records;
    u->CreateHighScoreList();
    s.draw();  // text pictures of the names are made once; later rebuilds reuse them
    for (auto _ : state) {
        u->CreateHighScoreList();
        Engine::runFrame(1.0f / 60.0f);  // the new rows start; the old ones are freed
        s.draw();
    }
    state.counters["rows"] = static_cast<double>(u->target->childCount());
}
BENCHMARK(BM_TableRebuild)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The same frame's parts: the rebuild with the frame that starts the rows (no drawing), and the
// layout and draw of an unchanged table.
void BM_TableRebuildOnly(benchmark::State& state) {
    Stage s("prefabs/online/HighScore.json");
    auto* u = s.root->getComponent<UploadScore>();
    for (int i = 0; i < state.range(0); ++i)
        u->scores.push_back({"id", "basekeep", "0", "Người chơi " + std::to_string(i), 5000 - i, std::to_string(i % 8)});
    for (auto _ : state) {
        u->CreateHighScoreList();
        Engine::runFrame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_TableRebuildOnly)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_TableDrawOnly(benchmark::State& state) {
    Stage s("prefabs/online/HighScore.json");
    auto* u = s.root->getComponent<UploadScore>();
    for (int i = 0; i < state.range(0); ++i)
        u->scores.push_back({"id", "basekeep", "0", "Người chơi " + std::to_string(i), 5000 - i, std::to_string(i % 8)});
    u->CreateHighScoreList();
    s.draw();
    std::uint64_t before = TextBase::rasterizations();
    for (auto _ : state) s.draw();
    state.counters["rasterised"] = static_cast<double>(TextBase::rasterizations() - before);
}
BENCHMARK(BM_TableDrawOnly)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_AvatarSlotPass(benchmark::State& state) {
    Stage s("prefabs/online/Profile.json");
    auto* editor = s.root->transform().find("AvatarEditor")->gameObject().getComponent<UIAvatar>();
    editor->Sprites.clear();
    for (int i = 0; i < 30; ++i) editor->Sprites.push_back("ui/online/avatar" + std::to_string(i % 8));
    editor->ShowCharacterInfo();
    for (int i = 0; i < 3; ++i) Engine::runFrame(1.0f / 60.0f);  // the slots are made and bound
    std::uint64_t before = g_allocations;
    for (auto _ : state) editor->update();
    state.counters["allocs/pass"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["slots"] = static_cast<double>(editor->content->childCount());
}
BENCHMARK(BM_AvatarSlotPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
