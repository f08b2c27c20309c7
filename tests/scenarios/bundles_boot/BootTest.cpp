// The start on the real scenes and prefabs, headless, against the HTTPS bundle server: "Boot"
// shows the terms and downloads nothing before they are accepted; a failing manifest then shows the
// error panel, Retry after the fault goes on; the progress panel shows the file, the count and the
// size while a slow bundle downloads; after the last bundle the ready sign shows, "init" loads and
// its loader goes on to the title. Pictures of the terms, the panel and the error panel are taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/bundles/AssetBundleManager.h"
#include "game/shared/SharedRegistry.h"
#include "tests/fixtures/bundle-server/BundleServer.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using Quenbrix::AssetBundleManager;

namespace {

class BootRun {
public:
    BootRun(const fs::path& data) {
        eng::registerPhysics2DTypes();
        eng::registerPhysics3DComponents();
        eng::registerFxTypes();
        registerSharedTypes();
        registerGameTypes();
        eng::AppOptions o;
        o.headless = true;
        o.dataDir = data;
        o.scene = "Boot";
        o.width = 640;
        o.height = 360;
        app_ = std::make_unique<eng::Application>(o);
        started = app_->start();
    }
    ~BootRun() { app_->finish(); }
    bool until(const std::function<bool()>& done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            app_->step();
            eng::HttpClient::wait(1);
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->step();
    }
    bool tap(const std::string& name) {
        eng::GameObject* g = eng::GameObject::find(name);
        if (!g) return false;
        eng::Canvas::forceUpdateCanvases();
        eng::Vec2 at = g->getComponent<eng::RectTransform>()->screenRect().center();
        eng::Input::injectTouchDown(1, at.x, at.y);
        frames(1);
        eng::Input::injectTouchUp(1);
        frames(1);
        return true;
    }
    void picture(const fs::path& file) {
        eng::Graphics::current()->captureOnPresent(file);
        frames(1);
        if (const char* keep = std::getenv("BASEKEEP_BUNDLES_PICTURES"))
            fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
    }
    static std::string text(const std::string& name) {
        eng::GameObject* g = eng::GameObject::find(name);
        auto* t = g ? g->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "(none)";
    }
    bool started = false;

private:
    std::unique_ptr<eng::Application> app_;
};

TEST(BootScenario, ErrorPanelRetryProgressAndOn) {
    fs::path dir = basekeep_test::makeTempDir("boot_bundles");
    basekeep_test::packFixtures(dir / "AssetBundles");
    basekeep_test::BundleServer server(dir / "AssetBundles", true);
    ::setenv("BASEKEEP_BUNDLE_SERVER", server.baseUrl().c_str(), 1);
    ::setenv("BASEKEEP_CA_FILE", basekeep_test::TestCertificates::get().caCert.c_str(), 1);
    eng::HttpClient::setExtraCaFile({});
    server.failNext("StandaloneLinux64/StandaloneLinux64", 500);
    server.setSlow("StandaloneLinux64/b", 40);

    BootRun run(dir / "data");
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
    EXPECT_EQ(BootRun::text("Count"), "2/3");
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
    for (const char* p : {"bundles_terms.png", "bundles_error.png", "bundles_progress.png"}) EXPECT_GT(fs::file_size(dir / p), 1000u) << p;
}

}  // namespace
