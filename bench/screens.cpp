// Start-up and HUD costs of the game, headless:
// - BM_TitleFirstFrame: from nothing (no device, no scene, no settings read) to the title screen's
//   first frame drawn: the application's start (device, first scene "MainMenu", GameManager's
//   first use reading the settings and the language text) and one frame. Goal: under 300 ms.
// - BM_ProcessToTitleFirstFrame: the same as a new `basekeep --headless --frames 1` process, from
//   exec to exit (so it also counts loading the program and shutting down); skipped when the
//   program is not built next to the benchmark.
// - BM_GameSceneLoadVsRawParse: `loadSceneNow("Game")` (read, build, references, every awake and
//   onEnable) against reading and parsing the same files with nlohmann::json alone (the scene file
//   and each prefab file it places, directly or nested, once each, read straight from disk), side
//   by side in one loop.
//   The old scene is replaced by an empty one before each load, untimed, so its teardown is left
//   out. Counter `vs_parse` = load / raw parse (goal <= 1.5).
// - BM_BusyLevelFrame / BM_HudDraw: the busiest battle (bench/BusiestBattle.h: 150 enemies and
//   135 heroes at time scale 3, seed 7, the fallen replaced between frames, untimed), drawn
//   headless at 1280x720 with the software renderer, the HUD's counters changing every frame: a
//   whole drawn frame ("frame_ms"), and the HUD's part of it ("hud_ms": layout and drawing of the
//   UI canvases, the changed counters rasterised again).
#include <benchmark/benchmark.h>

#include "bench/BusiestBattle.h"
#include "bench/GameSetUp.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/render/Graphics.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/TestGenerator.h"
#include "game/battle/enemy/EnemyBase.h"
#include "game/battle/hero/HeroBase.h"
#include "game/battle/musicScript.h"
#include "game/screens/PanelFade.h"
#include "game/shared/SharedRegistry.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path dataDir() {
    static const fs::path dir = bench::processDataDir("screens");
    return dir;
}

void prepare() { bench::prepareGame(); }

// A fresh process's game state: no GameManager yet, nothing read from the settings.
void forgetGameState() {
    GameManager::destroyInstanceForTests();
    GameData::destroyInstanceForTests();
    musicScript::instance = nullptr;
    PanelFade::returnType = -100;
    eng::SettingsStore::resetForTests(dataDir());
}

eng::AppOptions headless(const char* scene = "MainMenu") {
    eng::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir();
    o.scene = scene;
    return o;
}

void BM_TitleFirstFrame(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        forgetGameState();
        auto begin = std::chrono::steady_clock::now();
        eng::Application app(headless());
        if (!app.start()) {
            state.SkipWithError("the application did not start");
            return;
        }
        app.step();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        app.finish();
    }
}
BENCHMARK(BM_TitleFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProcessToTitleFirstFrame(benchmark::State& state) {
    fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "basekeep";
    if (!fs::exists(exe)) {
        state.SkipWithError("basekeep is not built next to the benchmark");
        return;
    }
    std::string data = "--data-dir=" + dataDir().string();
    std::string exeText = exe.string();
    char* argv[] = {exeText.data(), const_cast<char*>("--headless"), const_cast<char*>("--frames"),
                    const_cast<char*>("1"), data.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, exeText.c_str(), &quiet, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start basekeep");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("basekeep failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_ProcessToTitleFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The scene file and every prefab file it places (nested ones too), each once: what a load reads.
std::vector<std::string> filesOfScene(const std::string& sceneFile) {
    std::vector<std::string> files{sceneFile};
    std::set<std::string> seen{sceneFile};
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto text = eng::Resources::readText(files[i]);
        if (!text) return {};
        std::vector<const nlohmann::json*> stack;
        nlohmann::json doc = nlohmann::json::parse(*text);
        stack.push_back(&doc);
        while (!stack.empty()) {
            const nlohmann::json* v = stack.back();
            stack.pop_back();
            if (v->is_object()) {
                if (auto p = v->find("prefab"); p != v->end() && p->is_string() && seen.insert(p->get<std::string>()).second)
                    files.push_back(p->get<std::string>());
                for (const auto& item : v->items()) stack.push_back(&item.value());
            } else if (v->is_array()) {
                for (const auto& item : *v) stack.push_back(&item);
            }
        }
    }
    return files;
}

void BM_GameSceneLoadVsRawParse(benchmark::State& state) {
    prepare();
    forgetGameState();
    eng::Application app(headless());  // the systems the scene's components use, as in a run
    if (!app.start()) {
        state.SkipWithError("the application did not start");
        return;
    }
    const std::vector<std::string> files = filesOfScene("scenes/Game.json");
    if (files.empty()) {
        state.SkipWithError("scenes/Game.json or a prefab it places is missing");
        return;
    }
    // The raw side reads the files straight from disk (paths found once, before the loop), so it
    // pays neither the asset path checks nor the bundle mounts that the load's reads go through.
    std::vector<fs::path> paths;
    for (const std::string& f : files)
        if (auto p = eng::Resources::resolve(f)) paths.push_back(*p);
    if (paths.size() != files.size()) {
        state.SkipWithError("a scene file is not on disk");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration loadTime{}, parseTime{};
    std::size_t bytes = 0;
    for (auto _ : state) {
        eng::SceneManager::loadSceneFromJson(R"({"objects": []})", "Empty");  // untimed: the old scene goes
        const auto t0 = Clock::now();
        if (!eng::SceneManager::loadSceneNow("Game")) {
            state.SkipWithError("the Game scene did not load");
            break;
        }
        const auto t1 = Clock::now();
        bytes = 0;
        for (const fs::path& f : paths) {
            std::ifstream in(f, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += text.size();
            benchmark::DoNotOptimize(nlohmann::json::parse(text));
        }
        const auto t2 = Clock::now();
        loadTime += t1 - t0;
        parseTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const double loadMs = std::chrono::duration<double, std::milli>(loadTime).count() / n;
    const double parseMs = std::chrono::duration<double, std::milli>(parseTime).count() / n;
    state.counters["load_ms"] = loadMs;
    state.counters["parse_ms"] = parseMs;
    state.counters["vs_parse"] = parseMs > 0 ? loadMs / parseMs : 0;
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["kib"] = static_cast<double>(bytes) / 1024.0;
    state.counters["objects"] = static_cast<double>(eng::Engine::objectCount());
    app.finish();
}
BENCHMARK(BM_GameSceneLoadVsRawParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The busiest battle (bench/BusiestBattle.h: 150 enemies and 135 heroes fighting at time scale 3,
// seed 7, the fallen replaced between frames, untimed), drawn headless at 1280x720 with the
// software renderer, with the HUD's counters changing every frame as kills and the economy make
// them.
struct BusyBattle {
    std::unique_ptr<eng::Graphics> g;
    bool ok = false;
    BusyBattle() {
        g = bench::startDrawing();
        ok = g && bench::setUpBusiestBattle();
    }
    ~BusyBattle() {
        if (g) bench::stopDrawing();
    }
    // Counters that change every frame, as kills and the economy make them.
    static void churn() {
        GameData& d = GameData::getInstance();
        d.coin += 1;
        d.rage += 7;
        d.unitScore += 10;
        eng::sendMessage(eng::GameObject::find("PanelTopBar"), "refreshView", eng::SendMessageOptions::DontRequireReceiver);
    }
    void countUnits(benchmark::State& state) const {
        state.counters["enemies"] = static_cast<double>(bench::aliveUnits<EnemyBase>());
        state.counters["heroes"] = static_cast<double>(bench::aliveUnits<HeroBase>());
    }
};

// A whole frame of the busiest battle: the simulation, the world's sprites, the HUD and present.
void BM_BusyLevelFrame(benchmark::State& state) {
    BusyBattle battle;
    if (!battle.ok) {
        state.SkipWithError("no headless device, or the Game scene did not load");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        bench::topUp();
        BusyBattle::churn();
        const auto t0 = std::chrono::steady_clock::now();
        eng::Engine::runFrame(bench::kBattleFrame);  // its Render stage draws the world and the HUD
        battle.g->present();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["frame_ms"] = seconds / static_cast<double>(state.iterations()) * 1000;
    battle.countUnits(state);
}
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The HUD's part of that frame: layout and drawing of the UI canvases over the busiest battle,
// the changed counters rasterised again. The battle advances one frame between draws (untimed),
// so the HUD draws over a moving field as in play.
void BM_HudDraw(benchmark::State& state) {
    BusyBattle battle;
    if (!battle.ok) {
        state.SkipWithError("no headless device, or the Game scene did not load");
        return;
    }
    eng::Graphics& g = *battle.g;
    double seconds = 0;
    for (auto _ : state) {
        bench::topUp();
        eng::Engine::runFrame(bench::kBattleFrame);
        BusyBattle::churn();
        const auto t0 = std::chrono::steady_clock::now();
        eng::UiSystem::render(g);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["hud_ms"] = seconds / static_cast<double>(state.iterations()) * 1000;
    state.counters["drawn"] = static_cast<double>(eng::UiSystem::drawnGraphics());
    battle.countUnits(state);
}
BENCHMARK(BM_HudDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
