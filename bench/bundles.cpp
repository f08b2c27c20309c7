// Content bundles, end to end:
// - a 100 MB bundle through AssetBundleManager (manifest, size probe, download into the cache,
//   the SHA-256 check, publish, open, frames pumped as the game does) against `curl` then
//   `openssl dgst -sha256` of its file, from the same local bundle server (plain HTTP);
// - a warm start: 50 bundles already cached, LoadAssetBundle to the init scene loaded (no delay);
// - one 64 KiB asset read through Resources from a mounted bundle against the loose file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetBundle.h"
#include "engine/data/SceneManager.h"
#include "engine/net/HttpClient.h"
#include "game/bundles/AssetBundleManager.h"
#include "game/bundles/BundleRegistry.h"
#include "tests/fixtures/bundle-server/BundleServer.h"
#include "tests/fixtures/score-server/TestHttpServer.h"

namespace fs = std::filesystem;
using Quenbrix::AssetBundleManager;

namespace {

constexpr std::size_t kBigBytes = 100u << 20;
const char* kPlatform = "StandaloneLinux64";

// Deletes whatever an earlier call with the same name left, so the caller always gets an empty
// directory. The process id keeps two benchmark processes running at once out of each other's
// files.
fs::path tempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("basekeep_bench_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Packs bundles b0..b<n-1> of `bytes` each into dir/<platform>/ with their manifest.
void pack(const fs::path& dir, int n, std::size_t bytes) {
    // The platform folder is part of the served path: runManager gives the same name to the
    // manager, and the curl command puts it before /b0.
    fs::path p = dir / kPlatform;
    fs::create_directories(p);
    eng::AssetBundleManifest m;
    for (int i = 0; i < n; ++i) {
        std::string name = "b" + std::to_string(i);
        std::string data = basekeep_test::patternBytes(static_cast<std::uint64_t>(i) * 7, bytes);
        std::string error;
        if (!eng::writeBundle(p / name, {}, {{"data/" + name + ".bin", {data.begin(), data.end()}}}, error))
            throw std::runtime_error(error);
        // Size and digest are taken from the written bundle file, not from `data`, because the
        // file is what gets downloaded and checked. The digest's first 32 characters also serve as
        // the bundle's shorter hash, so it follows the content.
        auto sha = eng::sha256OfFile(p / name);
        m.bundles.push_back({name, sha->substr(0, 32), fs::file_size(p / name), *sha, {}});
    }
    // Written last, since the manifest carries every bundle's size and digest. It is itself a
    // bundle, named after the platform, with one asset inside.
    std::string text = m.toJson(), error;
    eng::writeBundle(p / kPlatform, {}, {{"AssetBundleManifest", {text.begin(), text.end()}}}, error);
}

fs::path assetsWithInit() {
    // Built once per process on the first call and shared by later runs. Boot is the starting
    // scene, so the active scene turning to init shows that the manager got through its load.
    static fs::path d = [] {
        fs::path a = tempDir("assets");
        fs::create_directories(a / "scenes");
        std::ofstream(a / "build.json") << R"({"scenes": ["Boot", "init"], "first": "Boot"})";
        std::ofstream(a / "scenes" / "Boot.json") << R"({"objects": []})";
        std::ofstream(a / "scenes" / "init.json") << R"({"objects": []})";
        return a;
    }();
    return d;
}

// One run of a fresh manager against `server`, to Done (or to init when `toInit`). Seconds.
double runManager(const basekeep_test::BundleServer& server, bool toInit) {
    eng::Engine::reset();
    // The assets root has to be in place before the build settings are reloaded and Boot is
    // loaded, as both come from the files under it.
    eng::Paths::setAssetsRoot(assetsWithInit());
    eng::BuildSettings::reload();
    eng::SceneManager::loadSceneNow("Boot");
    registerBundleTypes();
    eng::GameObject& g = eng::GameObject::create("AssetBundleManager");
    // Kept inactive while its fields are set, so the component does not wake with default
    // settings.
    g.setActive(false);
    auto* m = g.addComponent<AssetBundleManager>();
    m->serverSetting.platformFolderName = kPlatform;
    m->serverSetting.overrideLoadMode = AssetBundleManager::LoadMode::FromServerUrl;
    m->serverUrl = server.baseUrl();
    // With the automatic start off, the explicit call below is the one that begins the load,
    // inside the timed span.
    m->loadAssetBundleOnStart = false;
    m->delayBeforeLoadInitScene = 0;
    g.setActive(true);
    auto start = std::chrono::steady_clock::now();
    m->LoadAssetBundle();
    auto done = [&] {
        return toInit ? eng::SceneManager::activeSceneName() == "init"
                      : m->CurrentLoadState == AssetBundleManager::LoadState::Done;
    };
    while (!done()) {
        // Falling back to None means the load failed, and without this throw the loop would never
        // end. The check also runs before the first frame, so LoadAssetBundle must have left None
        // by the time it returns.
        if (m->CurrentLoadState == AssetBundleManager::LoadState::None) throw std::runtime_error("run failed");
        // The step is a nominal 60 Hz delta, not a pace: no frame time is slept away, and the wait
        // below only gives the network a chance to deliver.
        eng::Engine::runFrame(1.0f / 60.0f);
        eng::HttpClient::wait(5);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Bundle100MB_Manager(benchmark::State& state) {
    eng::MainThread::bindToCurrentThread();
    eng::Log::setEchoLevel(eng::LogLevel::Warning);
    fs::path dir = tempDir("big");
    pack(dir, 1, kBigBytes);
    basekeep_test::BundleServer server(dir, false);
    for (auto _ : state) {
        // A new data directory for each run leaves the cache empty, so the whole bundle is
        // downloaded again. Preparing and deleting it falls outside the manual time.
        fs::path data = tempDir("big_data");
        eng::Paths::setDataDir(data);
        eng::AssetBundles::unloadAll();
        try {
            state.SetIterationTime(runManager(server, false));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
        fs::remove_all(data);
    }
    // kIsRate divides by the summed manual times: three runs carry 314.57 MB, so 1.5 s in total
    // would show about 209.7 MB/s.
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(kBigBytes) * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
    eng::Engine::reset();
    eng::AssetBundles::unloadAll();
    fs::remove_all(dir);
}

void Bundle100MB_CurlThenSha256(benchmark::State& state) {
    fs::path dir = tempDir("big_curl");
    pack(dir, 1, kBigBytes);
    basekeep_test::BundleServer server(dir, false);
    fs::path file = dir / "out";
    // -f turns an HTTP error status into a failing exit code, and && passes it on, so rc covers
    // both tools. The measured time includes starting the shell and the two processes.
    std::string cmd = "curl -s -f -o '" + file.string() + "' '" + server.url(std::string(kPlatform) + "/b0") +
                      "' && openssl dgst -sha256 '" + file.string() + "' >/dev/null";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rc != 0) state.SkipWithError("curl or openssl failed");
        fs::remove(file);
    }
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(kBigBytes) * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
    fs::remove_all(dir);
}

void WarmStart50Bundles_ToInit(benchmark::State& state) {
    eng::MainThread::bindToCurrentThread();
    eng::Log::setEchoLevel(eng::LogLevel::Warning);
    fs::path dir = tempDir("warm");
    pack(dir, 50, 64 * 1024);
    basekeep_test::BundleServer server(dir, false);
    fs::path data = tempDir("warm_data");
    eng::Paths::setDataDir(data);
    runManager(server, true);  // fills the cache
    for (auto _ : state) {
        // Closes the bundles the previous run mounted but leaves their cached files, so each timed
        // run opens all 50 from disk.
        eng::AssetBundles::unloadAll();
        try {
            state.SetIterationTime(runManager(server, true));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
    eng::Engine::reset();
    eng::AssetBundles::unloadAll();
    fs::remove_all(dir);
    fs::remove_all(data);
}

// The same 64 KiB are stored once loose and once in a bundle, under different names, so each read
// can be satisfied from one place only.
struct ReadFixture {
    fs::path assets;
    std::shared_ptr<eng::AssetBundle> bundle;
    ReadFixture() {
        assets = tempDir("read");
        std::string data = basekeep_test::patternBytes(3, 64 * 1024);
        fs::create_directories(assets / "data");
        std::ofstream(assets / "data" / "loose.bin", std::ios::binary) << data;
        std::string error;
        eng::writeBundle(assets / "bundle", {}, {{"data/inbundle.bin", {data.begin(), data.end()}}}, error);
        bundle = eng::AssetBundle::openFile(assets / "bundle", error);
        bundle->setIdentity("read", "00000000000000000000000000000001");
    }
};

void AssetRead_FromBundle(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count. The fixture's own reference keeps the bundle alive after unloadAll, ready
    // to be mounted again by the next call.
    static ReadFixture f;
    eng::Paths::setAssetsRoot(f.assets);
    eng::AssetBundles::add(f.bundle);
    for (auto _ : state) benchmark::DoNotOptimize(eng::Resources::readBytes("data/inbundle.bin"));
    eng::AssetBundles::unloadAll();
}

void AssetRead_LooseFile(benchmark::State& state) {
    static ReadFixture f;
    eng::Paths::setAssetsRoot(f.assets);
    eng::AssetBundles::add(f.bundle);  // mounted, as in the game: the loose read still asks it first
    for (auto _ : state) benchmark::DoNotOptimize(eng::Resources::readBytes("data/loose.bin"));
    eng::AssetBundles::unloadAll();
}

}  // namespace

// Manual time makes the library use the SetIterationTime values. The count is fixed because each
// run is costly; the two asset reads below are timed by the library, which picks their counts.
BENCHMARK(Bundle100MB_Manager)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Bundle100MB_CurlThenSha256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WarmStart50Bundles_ToInit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(AssetRead_FromBundle)->Unit(benchmark::kMicrosecond);
BENCHMARK(AssetRead_LooseFile)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
