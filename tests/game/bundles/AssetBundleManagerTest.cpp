// The bundle download manager: runs against the HTTPS bundle server and a local folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/data/SceneManager.h"
#include "engine/net/HttpClient.h"
#include "game/bundles/AssetBundleManager.h"
#include "game/bundles/BundleRegistry.h"
#include "game/shared/SharedRegistry.h"
#include "tests/fixtures/bundle-server/BundleServer.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/ScopedAssetsRoot.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;
using Quenbrix::AssetBundleManager;
using LoadState = AssetBundleManager::LoadState;
using LoadMode = AssetBundleManager::LoadMode;
using basekeep_test::BundleServer;

namespace {

// Runs AssetBundleManager through whole loads, from an HTTPS test server or a local folder, and
// tests its static helpers on their own. A fixture test builds a manager with make, attaches
// listeners, calls LoadAssetBundle and lets runUntil step frames until a state or event shows up;
// then it compares counts, log lines and server requests. The packed fixture folder is made once
// per process and shared, so a test that changes bundle files has to work on a copy. Loaded
// bundles, the extra CA file and the assets root outlive a single manager, which is why SetUp and
// TearDown handle them.
const fs::path& fixtures() {
    static fs::path dir = [] {
        fs::path d = basekeep_test::makeTempDir("bundle_fixtures");
        basekeep_test::packFixtures(d);
        return d;
    }();
    return dir;
}

// Built on the first call and shared afterwards, like the fixtures. The two scenes let a test tell
// by the active scene's name whether the manager has moved on from "Boot" to "init".
fs::path assetsWithInit() {
    static fs::path dir = [] {
        fs::path d = basekeep_test::makeTempDir("bundle_assets");
        fs::create_directories(d / "scenes");
        std::ofstream(d / "build.json") << R"({"scenes": ["Boot", "init"], "first": "Boot"})";
        std::ofstream(d / "scenes" / "Boot.json") << R"({"objects": []})";
        std::ofstream(d / "scenes" / "init.json") << R"({"objects": [{"name": "InitMarker"}]})";
        return d;
    }();
    return dir;
}

class BundleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Log::clear();
        registerSharedTypes();
        registerBundleTypes();
        // Loaded bundles are kept outside the engine's objects, so one left by an earlier test
        // would be reused instead of fetched.
        AssetBundles::unloadAll();
        // A new data folder per test, so files stored there by one test are not found by the next.
        Paths::setDataDir(basekeep_test::makeTempDir("bundle_data"));
        // The test server's certificate is issued by the tests' own authority, which the client
        // has to be told about before an HTTPS request can succeed.
        HttpClient::setExtraCaFile(basekeep_test::TestCertificates::get().caCert);
        root_ = std::make_unique<basekeep_test::ScopedAssetsRoot>(assetsWithInit());
        // A known starting scene other than "init", so that initLoaded is false until a run has
        // finished and its delay is over.
        SceneManager::loadSceneNow("Boot");
    }
    void TearDown() override {
        // The engine goes first, so that its objects are gone before the bundles, the certificate
        // and the assets root are taken away.
        Engine::reset();
        AssetBundles::unloadAll();
        HttpClient::setExtraCaFile({});
        root_.reset();
    }

    // A manager on a new object; `setup` runs before it wakes. No graphics device here, so the
    // server setting is the one chosen: its folder and mode are what the tests set.
    AssetBundleManager* make(const std::string& base, const std::string& platform, LoadMode mode,
                             std::function<void(AssetBundleManager&)> setup = {}) {
        GameObject& g = GameObject::create("AssetBundleManager");
        // Inactive while the fields are filled in: the component then wakes at setActive(true)
        // with its final settings, not with the defaults.
        g.setActive(false);
        auto* m = g.addComponent<AssetBundleManager>();
        m->serverSetting.platformFolderName = platform;
        m->serverSetting.overrideLoadMode = mode;
        m->serverUrl = base;
        // Off by default so that listeners can be attached before the run starts. It is set before
        // `setup` runs, so a test can still switch it on.
        m->loadAssetBundleOnStart = false;
        if (setup) setup(*m);
        g.setActive(true);
        // The game object owns the manager, so this pointer is dead after Engine::reset or once
        // the manager destroys itself.
        return m;
    }

    // Frames of 1/60 s until `pred` holds (false after 20 s of wall time).
    static bool runUntil(const std::function<bool()>& pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the first frame, so one that already holds returns at
        // once without advancing the engine.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Game time moves 1/60 s per turn however long the turn takes, while the limit above
            // is measured on the wall clock so that a stalled download ends the test.
            Engine::runFrame(1.0f / 60.0f);
            HttpClient::wait(2);
        }
        return true;
    }
    static bool initLoaded() { return SceneManager::activeSceneName() == "init"; }

    static std::vector<std::string> loadKeys() {
        std::vector<std::string> out;
        // Keeps the lines that announce a load and drops those that report its end (" done") or an
        // error (" from "). The prefix is 26 characters long, so "[AssetBundleManager] Load
        // dependency: c" yields "dependency: c".
        for (const auto& l : Log::lines())
            if (l.text.rfind("[AssetBundleManager] Load ", 0) == 0 && l.text.find(" done") == std::string::npos &&
                l.text.find(" from ") == std::string::npos)
                out.push_back(l.text.substr(26));
        return out;
    }

    std::unique_ptr<basekeep_test::ScopedAssetsRoot> root_;
};

// Counts how often an event is raised. The listener captures the counter's address, so the counter
// must not be moved or destroyed while the event can still fire.
struct Counter {
    int n = 0;
    void attach(CallList& list) {
        list.addListener([this] { ++n; });
    }
};

TEST(BundleManagerPure, UriAppendJoinsWithOneSlash) {
    struct Case {
        std::string base;
        std::vector<std::string> parts;
        std::string want;
    } cases[] = {
        {"https://h/AssetBundles/", {"Android", "b"}, "https://h/AssetBundles/Android/b"},
        {"https://h/AssetBundles///", {"//Android", "/b"}, "https://h/AssetBundles/Android/b"},
        {"https://h/AssetBundles", {"Android", "b/"}, "https://h/AssetBundles/Android/b/"},
        {"/data/a b/", {"StandaloneLinux64", "c"}, "file:///data/a%20b/StandaloneLinux64/c"},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetBundleManager::UriAppend(c.base, c.parts), c.want) << c.base;
}

TEST(BundleManagerPure, PlatformAndModeTable) {
    // Created without a game object, since the methods used here work on the fields alone.
    AssetBundleManager m;
    using P = RuntimePlatform;
    struct Case {
        P platform;
        bool graphics;
        const char* folder;
    } cases[] = {{P::Android, true, "Android"},
                 {P::IPhonePlayer, true, "iOS"},
                 {P::WindowsPlayer, true, "StandaloneWindows64"},
                 {P::OSXPlayer, true, "StandaloneOSXIntel64"},
                 {P::LinuxPlayer, true, "StandaloneLinux64"},
                 {P::Headless, true, "StandaloneLinux64"},
                 {P::Android, false, "StandaloneLinux64"}};  // no graphics device: the server setting
    for (const auto& c : cases) {
        auto s = AssetBundleManager::SettingFor(m, c.platform, c.graphics);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->platformFolderName, c.folder);
        m.CurrentSetting = *s;
        // Without a graphics device the server setting is picked, and its default mode reads the
        // local folder; the player platforms load from the server URL.
        EXPECT_EQ(m.CurrentLoadMode(), c.graphics ? LoadMode::FromServerUrl : LoadMode::FromLocalPath);
    }
    // An address in the current setting wins over the manager's own serverUrl; an empty setting
    // falls back to it.
    m.CurrentSetting.overrideServerUrl = "https://other/x";
    EXPECT_EQ(m.ServerUrl(), "https://other/x");
    m.CurrentSetting = {};
    EXPECT_EQ(m.ServerUrl(), m.serverUrl);
    // A relative path, so the process's working directory decides which folder a local run reads.
    EXPECT_EQ(m.LocalFolderPath(), "AssetBundles/");
}

TEST(BundleManagerPure, DependenciesFirstEachOnce) {
    // A manifest that does not parse is reported here and gives an empty order, which then fails
    // the comparison as well.
    auto order = [](const std::string& json) {
        std::string error;
        auto m = AssetBundleManifest::parse(json, error);
        EXPECT_TRUE(m) << error;
        return m ? AssetBundleManager::DownloadOrder(*m) : std::vector<std::string>{};
    };
    // The middle of a bundle entry, the same for all: it starts with the quote that closes the
    // name and ends with the bracket that opens the dependency list, so `b` only has to add both
    // ends.
    std::string h = R"(","hash":"0123456789abcdef0123456789abcdef","size":1,"sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","dependencies":[)";
    auto b = [&](std::string n, std::string deps) { return R"({"name":")" + n + h + deps + "]}"; };
    auto m = [](std::vector<std::string> e) {
        std::string s;
        for (auto& x : e) s += (s.empty() ? "" : ",") + x;
        return R"({"formatVersion":1,"bundles":[)" + s + "]}";
    };
    // "a" needs "c", so "c" goes first, then "a"; "b" finds both already listed and adds just
    // itself.
    EXPECT_EQ(order(m({b("a", R"("c")"), b("b", R"("c","a")"), b("c", "")})), (std::vector<std::string>{"c", "a", "b"}));
    // A full list out of dependency order still puts each dependency first.
    EXPECT_EQ(order(m({b("b", R"("a","c")"), b("a", R"("c")"), b("c", "")})), (std::vector<std::string>{"c", "a", "b"}));
    // In a cycle, "x" leads to "y", whose dependency "x" is already being visited, so "y" is
    // listed first and the walk ends instead of running in circles.
    EXPECT_EQ(order(m({b("x", R"("y")"), b("y", R"("x")")})), (std::vector<std::string>{"y", "x"}));
    EXPECT_TRUE(order(m({})).empty());
}

TEST(BundleManagerPure, SpeedMeterAndContentLength) {
    AssetBundleManager m;
    m.CurrentLoadState = LoadState::LoadAssetBundles;
    m.LoadingAssetBundleFileName = "b";
    m.LoadingAssetBundleFileSize = 1000000;
    // A request made by hand with no transfer behind it, so that `progress` can be set to exact
    // values.
    auto req = std::make_shared<Quenbrix::BundleWebRequest>();
    m.CurrentWebRequest = req;
    req->progress = 0.25f;
    m.stepMeter(0.5f);
    // Half a second is short of the first tick, so there is no speed yet and the remaining time is
    // infinite.
    EXPECT_EQ(m.LoadingSpeedPerSeconds, 0);
    EXPECT_TRUE(std::isinf(m.LoadingRemainingSeconds));
    m.stepMeter(0.5f);  // the tick at 1.0 s
    // A quarter of 1000000 bytes in 1 s is 250000 per second; the other 750000 take 3 s at that
    // rate.
    EXPECT_NEAR(m.LoadingSpeedPerSeconds, 250000, 0.5);
    EXPECT_NEAR(m.LoadingRemainingSeconds, 3.0, 1e-5);
    req->progress = 0.55f;
    m.stepMeter(1.0f);  // the tick at 2.0 s
    // The speed is the average since the start: 550000 bytes in 2 s is 275000. Measured over the
    // last second alone it would be 300000. The 450000 bytes left then take about 1.64 s.
    EXPECT_NEAR(m.LoadingSpeedPerSeconds, 275000, 0.5);
    EXPECT_NEAR(m.LoadingRemainingSeconds, 0.45 / 0.275, 1e-4);
    m.LoadingAssetBundleFileSize = -1;  // a failed probe: the speed goes negative
    m.stepMeter(1.0f);
    EXPECT_LT(m.LoadingSpeedPerSeconds, 0);

    // A missing header gives 0, but one that is present and unreadable gives -1, including
    // negative, overflowing and empty values. Blanks around the number are accepted.
    struct Case {
        std::optional<std::string> header;
        std::int64_t want;
    } cases[] = {{std::nullopt, 0}, {"1234", 1234}, {" 7 ", 7}, {"abc", -1}, {"-5", -1}, {"12x", -1}, {"", -1},
                 {"99999999999999999999", -1}};
    for (const auto& c : cases) EXPECT_EQ(AssetBundleManager::ContentLength(c.header), c.want) << c.header.value_or("(none)");
}

TEST_F(BundleManagerTest, DownloadsDependenciesFirstThenLoadsInitAndUsesTheCacheNextTime) {
    BundleServer server(fixtures(), true);
    auto* m = make(server.baseUrl(), "StandaloneLinux64", LoadMode::FromServerUrl);
    // Attached before the run starts, so that no event is missed.
    Counter manifestOk, loaded;
    manifestOk.attach(m->onManifestLoaded);
    loaded.attach(m->onAssetBundlesLoaded);
    Time::setTimeScale(0);  // the wait before init is in real time
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; })) << Log::lines().back().text;
    // The manifest comes first, then "c" before "a" and "b", which depend on it.
    EXPECT_EQ(loadKeys(), (std::vector<std::string>{"manifest", "dependency: c", "dependency: a", "dependency: b"}));
    EXPECT_EQ(m->LoadingAssetBundlesCount, 3);
    EXPECT_EQ(m->LoadedAssetBundlesCount, 3);
    EXPECT_EQ(m->TotalLoadProgress(), 1.0f);
    EXPECT_EQ(manifestOk.n, 1);
    // This event is raised once per bundle, not once per run.
    EXPECT_EQ(loaded.n, 3);
    EXPECT_EQ(m->Dependencies.size(), 3u);
    EXPECT_TRUE(Log::contains("[AssetBundleManager] Get Asset Bundle Size dependency: c Content-Length: " +
                              std::to_string(fs::file_size(fixtures() / "StandaloneLinux64" / "c"))));
    // Assets of loaded bundles read like loose files.
    EXPECT_EQ(Resources::readText("texts/b.txt"), "bundle b");
    EXPECT_TRUE(Resources::exists("sprites/fixture_b.svg"));
    // Done is reached before the scene changes, because the delay before init has only just begun.
    EXPECT_FALSE(initLoaded());
    ASSERT_TRUE(runUntil(initLoaded));
    EXPECT_GE(Time::realtimeSinceStartup(), 0.5f);
    EXPECT_TRUE(AssetBundleManager::Singleton) << "the manager survives the scene load";
    EXPECT_EQ(m->initLoads(), 1);

    // A second run: counted from zero, bundles from the cache (only the manifest and the probes reach the server).
    auto firstC = m->Dependencies["c"];
    server.resetCounts();
    // A different target scene, since "init" is already the active one after the first run.
    m->initSceneName = "Boot";
    m->LoadAssetBundle();
    // The state leaves Done inside the call itself. The wait below would otherwise end at once on
    // the Done of the first run.
    EXPECT_EQ(m->CurrentLoadState, LoadState::LoadManifest);
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; }));
    EXPECT_EQ(m->LoadingAssetBundlesCount, 3);
    EXPECT_EQ(m->LoadedAssetBundlesCount, 3);
    EXPECT_EQ(m->Dependencies["c"], firstC) << "the same name and hash gives the loaded bundle";
    for (const char* b : {"c", "a", "b"}) {
        EXPECT_EQ(server.requestCount(std::string("StandaloneLinux64/") + b, "GET"), 0) << b;
        // The size probe is a HEAD request and is sent even for a bundle that needs no download.
        EXPECT_EQ(server.requestCount(std::string("StandaloneLinux64/") + b, "HEAD"), 1) << b;
    }
    // The manifest is fetched anew in each run, because it says which hashes are current.
    EXPECT_EQ(server.requestCount("StandaloneLinux64/StandaloneLinux64", "GET"), 1);
    Time::setTimeScale(1);
}

TEST_F(BundleManagerTest, AnEmptyManifestIsDoneAtOnceAndInitFollowsInRealTime) {
    BundleServer server(fixtures(), true);
    // "Empty" is a platform folder whose manifest lists no bundles.
    auto* m = make(server.baseUrl(), "Empty", LoadMode::FromServerUrl);
    Time::setTimeScale(0);
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; }));
    EXPECT_EQ(m->LoadingAssetBundlesCount, 0);
    // Nothing to load counts as finished; a plain 0 / 0 would give no usable number.
    EXPECT_EQ(m->TotalLoadProgress(), 1.0f);
    // Taken at Done, so that the time spent on the manifest does not enter the measured delay.
    float doneAt = Time::realtimeSinceStartup();
    ASSERT_TRUE(runUntil(initLoaded));
    // Time is stepped by 1/60 s, so the delay can end a frame or so late; 0.05 leaves room for
    // three frames.
    EXPECT_NEAR(Time::realtimeSinceStartup() - doneAt, 0.5f, 0.05f);
    Time::setTimeScale(1);
}

TEST_F(BundleManagerTest, AFailingManifestSetsNoneBeforeItsEventAndRetryGoesOn) {
    BundleServer server(fixtures(), true);
    auto* m = make(server.baseUrl(), "StandaloneLinux64", LoadMode::FromServerUrl);
    server.failNext("StandaloneLinux64/StandaloneLinux64", 500);
    int failures = 0;
    // Starts at a value the event must not show, so the check for None below proves that the
    // listener ran and what it saw.
    LoadState seen = LoadState::Done;
    m->onManifestLoadedFail.addListener([&] {
        ++failures;
        seen = m->CurrentLoadState;
        // Only the first failure restarts the run, so a lasting fault would show up in the count
        // rather than loop. The call comes from inside the failure event, so the manager must be
        // ready for a new run by then.
        if (failures == 1) m->LoadAssetBundle();  // a Retry bound to the failure
    });
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; }));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(seen, LoadState::None);
    EXPECT_TRUE(Log::containsPart("[AssetBundleManager] Load manifest from " +
                                  server.url("StandaloneLinux64/StandaloneLinux64") + ", error: "));
    EXPECT_EQ(m->LoadedAssetBundlesCount, 3);
}

TEST_F(BundleManagerTest, BadManifestsFailBeforeAnyBundleRequest) {
    BundleServer server(fixtures(), true);
    struct Case {
        const char* platform;
        const char* mentions;
    } cases[] = {{"DotDot", "../a"},
                 {"Absolute", "/a"},
                 {"Unlisted", "\"a\" depends on \"ghost\""},
                 {"", "no platform folder"},
                 {"Missing", "404"}};
    for (const auto& c : cases) {
        // Removes the manager of the previous case. While it lives, a new one would find the
        // singleton taken and destroy itself.
        Engine::reset();
        Log::clear();
        server.resetCounts();
        auto* m = make(server.baseUrl(), c.platform, LoadMode::FromServerUrl);
        Counter fail;
        fail.attach(m->onManifestLoadedFail);
        m->LoadAssetBundle();
        ASSERT_TRUE(runUntil([&] { return fail.n > 0; })) << c.platform;
        // Lets open requests finish so that the count below is final.
        runUntil([] { return HttpClient::activeCount() == 0; });
        EXPECT_EQ(fail.n, 1) << c.platform;
        EXPECT_EQ(m->CurrentLoadState, LoadState::None);
        EXPECT_TRUE(Log::containsPart(c.mentions)) << c.platform;
        // An empty platform name, whose first character is the terminating zero, is refused before
        // a request is made. The other cases cost two requests, and no bundle is asked for.
        EXPECT_EQ(server.totalRequests(), c.platform[0] ? 2 : 0) << c.platform << ": only the manifest's probe and GET";
    }
}

TEST_F(BundleManagerTest, TheSecondOfThreeFailingStopsTheRun) {
    BundleServer server(fixtures(), true);
    auto* m = make(server.baseUrl(), "StandaloneLinux64", LoadMode::FromServerUrl);
    // "a" is the second of the three, after "c" and before "b".
    server.failNext("StandaloneLinux64/a", 404);
    std::vector<std::string> events;
    // Reading the file name inside the event also checks that it still names the bundle the event
    // is about.
    m->onAssetBundlesLoaded.addListener([&] { events.push_back("loaded " + m->LoadingAssetBundleFileName); });
    m->onAssetBundlesLoadedFail.addListener([&] { events.push_back("failed " + m->LoadingAssetBundleFileName); });
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return events.size() == 2; }));
    runUntil([] { return HttpClient::activeCount() == 0; });
    // Extra frames give a run that wrongly went on the chance to raise another event or load the
    // scene.
    Engine::runFrames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded c", "failed a"}));
    EXPECT_EQ(m->CurrentLoadState, LoadState::None);
    // The count keeps what was loaded before the failure, here "c".
    EXPECT_EQ(m->LoadedAssetBundlesCount, 1);
    EXPECT_EQ(m->LoadingAssetBundleFileSize, -1) << "the failed probe";
    // No method is given, unlike the calls that ask for GET or HEAD, so the size probe should not
    // reach "b" either.
    EXPECT_EQ(server.requestCount("StandaloneLinux64/b"), 0);
    EXPECT_TRUE(Log::containsPart("[AssetBundleManager] Load dependency: a from " + server.url("StandaloneLinux64/a")));
    EXPECT_FALSE(initLoaded());
}

TEST_F(BundleManagerTest, ADamagedDownloadLeavesNoCacheEntryAndAStaleEntryIsFetchedAgain) {
    BundleServer server(fixtures(), true);
    auto* m = make(server.baseUrl(), "StandaloneLinux64", LoadMode::FromServerUrl, [](auto& mm) { mm.initSceneName = "Boot"; });
    Counter fail;
    fail.attach(m->onAssetBundlesLoadedFail);
    server.corruptNext("StandaloneLinux64/c");  // same length, one byte changed
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return fail.n == 1; }));
    EXPECT_EQ(m->LoadedAssetBundlesCount, 0);
    // Counts finished cache files; ".part" files are left out.
    auto cacheFiles = [] {
        int n = 0;
        for (auto& e : fs::recursive_directory_iterator(HttpClient::defaultBundleDir()))
            if (e.is_regular_file() && e.path().extension() != ".part") ++n;
        return n;
    };
    EXPECT_EQ(cacheFiles(), 0);

    // The same manager starts again after a failure, with no reset in between. The damage applied
    // to one download, so this one gets through.
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; }));
    EXPECT_EQ(cacheFiles(), 3);
    // A cache entry that no longer opens (same size, so the client's cache takes it): removed, fetched once more.
    for (auto& e : fs::recursive_directory_iterator(HttpClient::defaultBundleDir()))
        if (e.is_regular_file()) {
            auto size = fs::file_size(e.path());
            // Overwrites the whole file with the same number of bytes, so that a check on size
            // alone cannot notice the change.
            std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << std::string(size, 'x');
        }
    // A bundle that is still loaded would be used again by name and hash, and the spoiled files
    // would not be opened at all.
    AssetBundles::unloadAll();
    server.resetCounts();
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; })) << Log::lines().back().text;
    // Exactly one new download: the spoiled entry is replaced and not fetched in a loop.
    EXPECT_EQ(server.requestCount("StandaloneLinux64/c", "GET"), 1);
    EXPECT_EQ(Resources::readText("texts/c.txt"), "bundle c");
}

TEST_F(BundleManagerTest, ABundleWithABadIndexFailsAndACycleIsListedOnce) {
    BundleServer server(fixtures(), true);
    auto* m = make(server.baseUrl(), "BadIndex", LoadMode::FromServerUrl);
    Counter fail;
    fail.attach(m->onAssetBundlesLoadedFail);
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return fail.n == 1; }));
    EXPECT_TRUE(Log::containsPart("not a bundle")) << Log::lines().back().text;
    // One bundle came through before the bad one stopped the run.
    EXPECT_EQ(m->LoadedAssetBundlesCount, 1);

    Engine::reset();
    auto* cyc = make(server.baseUrl(), "Cycle", LoadMode::FromServerUrl);
    Counter loaded;
    loaded.attach(cyc->onAssetBundlesLoaded);
    cyc->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return cyc->CurrentLoadState == LoadState::Done; }));
    // The two bundles that name each other are counted once each, and both load.
    EXPECT_EQ(cyc->LoadingAssetBundlesCount, 2);
    EXPECT_EQ(loaded.n, 2);
}

TEST_F(BundleManagerTest, ANewRunStopsTheOldOneEvenInsideItsOwnEvent) {
    BundleServer server(fixtures(), true);
    auto* m = make(server.baseUrl(), "StandaloneLinux64", LoadMode::FromServerUrl);
    // Restart from inside the first bundle's success event.
    int restarts = 0;
    m->onAssetBundlesLoaded.addListener([&] {
        // Restarts on the first event alone; the later ones must pass, or the run would never
        // reach its end.
        if (restarts++ == 0) m->LoadAssetBundle();
    });
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil(initLoaded));
    // If the replaced run were still alive, it would load init a second time within these frames.
    Engine::runFrames(60);
    EXPECT_EQ(m->initLoads(), 1);
    // Three and not four: the bundle loaded by the replaced run is not carried over into the new
    // count.
    EXPECT_EQ(m->LoadedAssetBundlesCount, 3);
    EXPECT_EQ(m->LoadingAssetBundlesCount, 3);

    // Restart while a slow download runs: the request is aborted, the counts start over.
    AssetBundles::unloadAll();
    // Both the loaded bundles and the files on disk have to go, or "b" would come from the cache
    // and there would be no download to interrupt.
    fs::remove_all(HttpClient::defaultBundleDir());
    server.setSlow("StandaloneLinux64/b", 30);
    m->initSceneName = "Boot";
    m->LoadAssetBundle();
    // Waits for the middle of the transfer: the request for "b" exists, is not done and has
    // received something. The null checks come first because the request and its transfer may not
    // exist in every frame.
    ASSERT_TRUE(runUntil([&] { return m->LoadingAssetBundleFileName == "b" && m->CurrentWebRequest &&
                                      m->CurrentWebRequest->http && !m->CurrentWebRequest->http->isDone() &&
                                      m->CurrentWebRequest->downloadProgress() > 0; }));
    // Keeps the old request alive, so that its result can be read after the manager has moved on
    // to another one.
    auto old = m->CurrentWebRequest;
    // Lifted before the restart, so that only the interrupted download is slow.
    server.setSlow("StandaloneLinux64/b", 0);
    m->LoadAssetBundle();
    // No frame runs between the restart and this check, so the abort has to happen inside
    // LoadAssetBundle.
    EXPECT_EQ(old->http->result(), HttpResult::ConnectionError);
    EXPECT_EQ(old->http->error(), "Request aborted");
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; }));
    EXPECT_EQ(m->LoadedAssetBundlesCount, 3);
    ASSERT_TRUE(runUntil([] { return SceneManager::activeSceneName() == "Boot"; }));
    Engine::runFrames(60);
    // One from the init run and one from the Boot run; the interrupted run adds none.
    EXPECT_EQ(m->initLoads(), 2) << "one per finished run";
}

TEST_F(BundleManagerTest, ASecondManagerDestroysItselfAndStartsNoRun) {
    // Nothing is expected to answer at this address; the test is about no request being started.
    auto* first = make("https://127.0.0.1:1/AssetBundles", "StandaloneLinux64", LoadMode::FromServerUrl);
    Ref<GameObject> secondObject;
    auto* second = make("https://127.0.0.1:1/AssetBundles", "StandaloneLinux64", LoadMode::FromServerUrl,
                        [](auto& mm) { mm.loadAssetBundleOnStart = true; });
    // Taken before the first frame, while the object still exists. After the frames below `second`
    // dangles, and the Ref is what can still be asked.
    secondObject = &second->gameObject();
    Engine::runFrames(2);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(AssetBundleManager::Singleton.get(), first);
    EXPECT_EQ(first->CurrentLoadState, LoadState::None);
    // The second manager was set to load on start, so an open request here would mean that its run
    // had begun before it was destroyed.
    EXPECT_EQ(HttpClient::activeCount(), 0u);
}

TEST_F(BundleManagerTest, ALocalFolderIsReadOnlyInsideItself) {
    fs::path work = basekeep_test::makeTempDir("bundle_cwd");
    // A copy, because the test replaces a file below and the fixtures are shared with other tests.
    fs::copy(fixtures(), work / "AssetBundles", fs::copy_options::recursive);
    fs::path old = fs::current_path();
    // The manager's local folder is relative, so the working directory has to hold "AssetBundles"
    // before the run starts.
    fs::current_path(work);
    auto* m = make("", "StandaloneLinux64", LoadMode::FromLocalPath, [](auto& mm) { mm.initSceneName = "Boot"; });
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; })) << Log::lines().back().text;
    EXPECT_EQ(m->LoadedAssetBundlesCount, 3);
    EXPECT_EQ(Resources::readText("texts/a.txt"), "bundle a");

    // A link that leads out of the folder is refused, however good the file it points at.
    fs::copy_file(work / "AssetBundles" / "StandaloneLinux64" / "a", work / "outside_a");
    fs::remove(work / "AssetBundles" / "StandaloneLinux64" / "a");
    fs::create_symlink(work / "outside_a", work / "AssetBundles" / "StandaloneLinux64" / "a");
    // Otherwise "a" would be taken from the bundles already in memory and the link would not be
    // followed.
    AssetBundles::unloadAll();
    Counter fail;
    fail.attach(m->onAssetBundlesLoadedFail);
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return fail.n == 1; }));
    EXPECT_TRUE(Log::containsPart("lies outside the bundle folder"));
    // "c" loads before "a" is refused, and the run stops there.
    EXPECT_EQ(m->LoadedAssetBundlesCount, 1);
    // The working directory belongs to the whole process, so later tests would inherit it.
    fs::current_path(old);
}

TEST_F(BundleManagerTest, TheShippedBundlesPackTheSameBytesAndServeThePortraits) {
    fs::path work = basekeep_test::makeTempDir("bundle_shipped");
    // Runs the packing tool through the shell under the given time zone and returns its status, 0
    // for success. The quotes around the paths allow for blanks in them.
    auto pack = [&](const char* tz, const fs::path& out) {
        std::string cmd = std::string("TZ=") + tz + " '" + MAKE_BUNDLES_EXE + "' '" +
                          (basekeep_test::sourceDir() / "assets" / "bundles").string() + "' '" + out.string() + "' >/dev/null";
        return std::system(cmd.c_str());
    };
    // Two packs of the same input in different time zones must agree byte for byte, so neither
    // local time nor the output path may leak into a bundle.
    ASSERT_EQ(pack("UTC", work / "AssetBundles"), 0);
    ASSERT_EQ(pack("Asia/Ho_Chi_Minh", work / "again"), 0);
    for (const char* f : {"common", "portraits", "voices", "StandaloneLinux64"}) {
        std::ifstream a(work / "AssetBundles" / "StandaloneLinux64" / f, std::ios::binary), b(work / "again" / "StandaloneLinux64" / f, std::ios::binary);
        std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
        // Two files that could not be opened would both read as empty and compare as equal.
        EXPECT_FALSE(x.empty()) << f;
        EXPECT_EQ(x, y) << f;
    }
    // The real assets: the portraits are no loose files any more, and come from their bundle.
    basekeep_test::ScopedAssetsRoot real(basekeep_test::sourceDir() / "assets");
    // Checked before the load, so that finding the same file afterwards can only be due to the
    // bundle.
    EXPECT_FALSE(Resources::exists("sprites/dialogue/quillet.svg"));
    fs::path old = fs::current_path();
    fs::current_path(work);
    // The long delay pushes the scene change past the end of the test, which is about the assets
    // alone.
    auto* m = make("", "StandaloneLinux64", LoadMode::FromLocalPath, [](auto& mm) { mm.delayBeforeLoadInitScene = 1000; });
    m->LoadAssetBundle();
    ASSERT_TRUE(runUntil([&] { return m->CurrentLoadState == LoadState::Done; })) << Log::lines().back().text;
    // Put back as soon as loading is done; the portraits below have to be found without the
    // working directory.
    fs::current_path(old);
    EXPECT_EQ(loadKeys(), (std::vector<std::string>{"manifest", "dependency: common", "dependency: portraits",
                                                    "dependency: voices"}));
    EXPECT_TRUE(Resources::exists("sprites/dialogue/quillet.svg"));
    EXPECT_TRUE(Resources::exists("sprites/dialogue/commander.svg"));
}

}  // namespace
