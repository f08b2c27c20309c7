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
// - BM_BusyLevelFrame / BM_HudDraw: a level in play at time scale 3 with heroes and enemies on the
//   lane and the counters changing every frame: a whole frame, and the HUD's part of it (layout and
//   drawing of the battle canvas, the changed counters rasterised again).
#include <benchmark/benchmark.h>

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

// A level in play: code 3 starts the newest level at once; heroes hired, the clock at speed 3, and
// a minute of battle so that enemies are on the lane.
struct BusyLevel {
    std::unique_ptr<eng::Application> app;
    std::int64_t heroes = 0, enemies = 0;

    BusyLevel() {
        prepare();
        forgetGameState();
        PanelFade::returnType = 3;
        app = std::make_unique<eng::Application>(headless("Game"));
        if (!app->start()) {
            app.reset();
            return;
        }
        for (int i = 0; i < 5; ++i) app->step();
        GameData& d = GameData::getInstance();
        eng::Time::setTimeScale(3);
        auto* driver = eng::findObjectOfType<TestGenerator>();
        for (int f = 0; f < 60 * 20; ++f) {
            if (driver && f % 30 == 0 && d.nPeople < 30) {
                d.coin += 100;
                if (driver->createHero(1 + f / 30 % 2)) d.nPeople += 1;
            }
            app->step();
        }
        heroes = static_cast<std::int64_t>(eng::GameObject::findGameObjectsWithTag("Player").size());
        enemies = static_cast<std::int64_t>(eng::GameObject::findGameObjectsWithTag("enemy").size());
    }
    ~BusyLevel() {
        if (app) app->finish();
    }
    // Counters that change every frame, as kills and the economy make them.
    static void churn() {
        GameData& d = GameData::getInstance();
        d.coin += 1;
        d.rage += 7;
        d.unitScore += 10;
        eng::sendMessage(eng::GameObject::find("PanelTopBar"), "refreshView", eng::SendMessageOptions::DontRequireReceiver);
    }
};

void BM_BusyLevelFrame(benchmark::State& state) {
    BusyLevel level;
    if (!level.app) {
        state.SkipWithError("the battle scene did not start");
        return;
    }
    for (auto _ : state) {
        BusyLevel::churn();
        level.app->step();
    }
    state.counters["heroes"] = static_cast<double>(level.heroes);
    state.counters["enemies"] = static_cast<double>(level.enemies);
}
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMillisecond);

void BM_HudDraw(benchmark::State& state) {
    BusyLevel level;
    if (!level.app) {
        state.SkipWithError("the battle scene did not start");
        return;
    }
    eng::Graphics& g = *eng::Graphics::current();
    for (auto _ : state) {
        BusyLevel::churn();
        eng::UiSystem::render(g);
    }
    state.counters["drawn"] = static_cast<double>(eng::UiSystem::drawnGraphics());
}
BENCHMARK(BM_HudDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
