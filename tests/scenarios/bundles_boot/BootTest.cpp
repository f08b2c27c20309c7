// The start on the real scenes and prefabs, headless, against the HTTPS bundle server: "Boot"
// shows the terms and downloads nothing before they are accepted; a failing manifest then shows the
// error panel, Retry after the fault goes on; the progress panel shows the file, the count and the
// size while a slow bundle downloads; after the last bundle the ready sign shows, "init" loads and
// its loader goes on to the title, where the intro shows the guide's portrait and speaks from the
// shipped bundles. A second process on the same data folder then finds every bundle in its cache:
// only the manifest and the size probes reach the server. Pictures of the terms, the error panel,
// the progress panel and the intro are taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/AssetBundle.h"
#include "engine/data/SceneManager.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Ui.h"
#include "game/bundles/AssetBundleManager.h"
#include "game/dialogue/UGUIDialogue.h"
#include "tests/fixtures/bundle-server/BundleServer.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/AppRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using Quenbrix::AssetBundleManager;

namespace {

constexpr const char* kSecondRun = "BASEKEEP_BOOT_SECOND_RUN";
constexpr const char* kPlatform = "StandaloneLinux64";

// The test fixtures (c, a, b with the slow b) and the shipped bundles (the intro's portraits and
// voices, packed by the real tool) under one manifest.
std::vector<std::string> packServed(const fs::path& out) {
    basekeep_test::packFixtures(out);
    fs::path shipped = out.parent_path() / "shipped";
    std::string cmd = std::string("'") + MAKE_BUNDLES_EXE + "' '" + (basekeep_test::sourceDir() / "assets" / "bundles").string() +
                      "' '" + shipped.string() + "' >/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    std::string error;
    auto fixtures = eng::AssetBundle::openFile(out / kPlatform / kPlatform, error);
    auto ours = eng::AssetBundle::openFile(shipped / kPlatform / kPlatform, error);
    if (!fixtures || !ours) return {};
    auto manifest = fixtures->loadManifest(error);
    auto shippedManifest = ours->loadManifest(error);
    if (!manifest || !shippedManifest) return {};
    for (const auto& b : shippedManifest->bundles) {
        manifest->bundles.push_back(b);
        fs::copy_file(shipped / kPlatform / b.name, out / kPlatform / b.name);
    }
    std::string text = manifest->toJson();
    fixtures.reset();
    if (!eng::writeBundle(out / kPlatform / kPlatform, {}, {{"AssetBundleManifest", {text.begin(), text.end()}}}, error))
        return {};
    std::vector<std::string> names;
    for (const auto& b : manifest->bundles) names.push_back(b.name);
    return names;
}

UGUIDialogue* display() {
    eng::GameObject* g = eng::GameObject::find("DialogueCanvas");
    return g ? g->getComponent<UGUIDialogue>() : nullptr;
}

// From "Boot", with the bundle requests moved on between frames.
class BootRun : public basekeep_test::AppRun {
public:
    explicit BootRun(const fs::path& data)
        : AppRun({.dataDir = data,
                  .scene = "Boot",
                  .frameLimit = 1200,
                  .waitForNetwork = true,
                  .picturesEnv = "BASEKEEP_BUNDLES_PICTURES"}) {}
    static std::string text(const std::string& name) {
        eng::GameObject* g = eng::GameObject::find(name);
        auto* t = g ? g->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "(none)";
    }
};

// The second process: the terms were accepted, the bundles are cached.
void secondRun(const fs::path& data) {
    BootRun run(data);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(AssetBundleManager::Singleton);
    ASSERT_TRUE(run.until([] { return eng::SceneManager::activeSceneName() == "MainMenu"; }, 3000));
    EXPECT_EQ(AssetBundleManager::Singleton->LoadedAssetBundlesCount, AssetBundleManager::Singleton->LoadingAssetBundlesCount);
    EXPECT_TRUE(eng::Resources::exists("sprites/dialogue/quillet.svg"));
    for (const auto& l : eng::Log::linesAtLeast(eng::LogLevel::Warning))
        EXPECT_EQ(l.text.find("AssetBundle"), std::string::npos) << l.text;
}

}  // namespace

TEST(BootScenario, ErrorPanelRetryProgressIntroAndACachedSecondStart) {
    if (const char* data = std::getenv(kSecondRun)) return secondRun(data);
    fs::path dir = basekeep_test::makeTempDir("boot_bundles");
    const std::vector<std::string> served = packServed(dir / "AssetBundles");
    ASSERT_EQ(served.size(), 6u);
    basekeep_test::BundleServer server(dir / "AssetBundles", true);
    ::setenv("BASEKEEP_BUNDLE_SERVER", server.baseUrl().c_str(), 1);
    ::setenv("BASEKEEP_CA_FILE", basekeep_test::TestCertificates::get().caCert.c_str(), 1);
    eng::HttpClient::setExtraCaFile({});
    server.failNext("StandaloneLinux64/StandaloneLinux64", 500);
    server.setSlow("StandaloneLinux64/b", 40);

    fs::path data = dir / "data";
    {
        BootRun run(data);
        ASSERT_TRUE(run.started);
        ::unsetenv("BASEKEEP_BUNDLE_SERVER");
        ::unsetenv("BASEKEEP_CA_FILE");
        ASSERT_TRUE(AssetBundleManager::Singleton);
        AssetBundleManager& m = *AssetBundleManager::Singleton;

        // The terms first: nothing is requested before they are accepted.
        ASSERT_TRUE(run.until([] { return eng::GameObject::find("buttonAccept") != nullptr; }));
        run.frames(30);
        EXPECT_EQ(server.totalRequests(), 0);
        EXPECT_EQ(m.CurrentLoadState, AssetBundleManager::LoadState::None);
        run.picture(dir / "bundles_terms.png");
        ASSERT_TRUE(run.tap("buttonAccept"));

        // The manifest fails: the error panel shows; Retry after the fault goes on.
        ASSERT_TRUE(run.until([] { auto* b = eng::GameObject::find("Box"); return b != nullptr; }));
        EXPECT_EQ(BootRun::text("Message"), "Could not reach the content server.");
        EXPECT_EQ(m.CurrentLoadState, AssetBundleManager::LoadState::None);
        run.picture(dir / "bundles_error.png");
        ASSERT_TRUE(run.tap("btnRetry"));
        EXPECT_FALSE(eng::GameObject::find("Box"));

        // The slow bundle b: the progress panel shows its name, the count and the size.
        ASSERT_TRUE(run.until([&] {
            auto& r = m.CurrentWebRequest;
            return m.LoadingAssetBundleFileName == "b" && r && r->url == server.url("StandaloneLinux64/b") && !r->isDone() &&
                   r->downloadProgress() > 0.2f;
        }));
        run.frames(2);
        EXPECT_TRUE(eng::GameObject::find("File"));
        EXPECT_EQ(BootRun::text("Name"), "Downloading.. b");
        EXPECT_EQ(BootRun::text("Count"), "2/6");
        EXPECT_NE(BootRun::text("Size").find("KB"), std::string::npos) << BootRun::text("Size");
        EXPECT_TRUE(eng::GameObject::find("Loading"));
        run.picture(dir / "bundles_progress.png");
        server.setSlow("StandaloneLinux64/b", 0);

        ASSERT_TRUE(run.until([&] { return m.CurrentLoadState == AssetBundleManager::LoadState::Done; }));
        run.frames(1);
        EXPECT_TRUE(eng::GameObject::find("Ready"));
        EXPECT_FALSE(eng::GameObject::find("File"));
        ASSERT_TRUE(run.until([] { return eng::SceneManager::activeSceneName() == "init"; }));
        ASSERT_TRUE(run.until([] { return eng::SceneManager::activeSceneName() == "MainMenu"; }));
        EXPECT_TRUE(AssetBundleManager::Singleton) << "the manager survives";
        EXPECT_EQ(eng::Resources::readText("texts/b.txt"), "bundle b");

        // The intro on the title: the guide's portrait from "portraits", the first line spoken from "voices".
        ASSERT_TRUE(run.until([] {
            UGUIDialogue* d = display();
            return d && d->actorPortrait->gameObject().activeInHierarchy() && d->playSource && d->playSource->isPlaying();
        }));
        run.frames(5);
        EXPECT_EQ(display()->actorPortrait->sprite, "dialogue/quillet");
        EXPECT_EQ(eng::Resources::mountFor("sprites/dialogue/quillet.svg"), eng::AssetBundles::get("portraits"));
        EXPECT_EQ(eng::Resources::mountFor(display()->playSource->clip()->assetPath()), eng::AssetBundles::get("voices"));
        run.picture(dir / "bundles_intro.png");
    }
    for (const char* p : {"bundles_terms.png", "bundles_error.png", "bundles_progress.png", "bundles_intro.png"})
        EXPECT_GT(fs::file_size(dir / p), 1000u) << p;

    // A second process on the same data folder: every bundle from the cache (hashed, not fetched).
    server.resetCounts();
    ::setenv("BASEKEEP_BUNDLE_SERVER", server.baseUrl().c_str(), 1);
    ::setenv("BASEKEEP_CA_FILE", basekeep_test::TestCertificates::get().caCert.c_str(), 1);
    basekeep_test::runAgainInAnotherProcess(kSecondRun, data.string(), "BootScenario.*", dir / "second.log");
    ::unsetenv("BASEKEEP_BUNDLE_SERVER");
    ::unsetenv("BASEKEEP_CA_FILE");
    const std::string manifest = std::string(kPlatform) + "/" + kPlatform;
    EXPECT_EQ(server.requestCount(manifest, "GET"), 1);
    for (const auto& name : served) {
        EXPECT_EQ(server.requestCount(std::string(kPlatform) + "/" + name, "GET"), 0) << name;
        EXPECT_EQ(server.requestCount(std::string(kPlatform) + "/" + name, "HEAD"), 1) << name;
    }
    EXPECT_EQ(server.totalRequests(), 2 + static_cast<int>(served.size())) << "the manifest's probe and GET, one probe a bundle";
}
