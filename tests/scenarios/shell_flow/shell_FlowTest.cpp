// The app shell on the real scenes, headless, by injected touches: "Boot" with the terms accepted by
// a press (the bundles from the test server), "init" to the title, the guide's intro typed and a
// choice pressed, Vietnamese chosen and the intro replayed in it, a focus loss recorded as a
// reminder, and, with debug tools, eleven quick taps opening the console. A second process on the
// same data folder asks nothing and keeps the language and the intro's flag. Pictures of the terms,
// a choice and the title with the language menu are taken and checked for more than a cleared
// screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/base/DebugTools.h"
#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/platform/DeveloperConsole.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/services/LocalizationService.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/dialogue/UGUIDialogue.h"
#include "game/shared/SharedRegistry.h"
#include "tests/fixtures/bundle-server/BundleServer.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecondRun = "BASEKEEP_SHELL_SECOND_RUN";

class ShellRun {
public:
    explicit ShellRun(const fs::path& data) {
        eng::registerPhysics2DTypes();
        eng::registerPhysics3DComponents();
        eng::registerFxTypes();
        registerSharedTypes();
        registerGameTypes();
        eng::AppOptions o;
        o.headless = true;
        o.dataDir = data;
        o.width = 640;
        o.height = 360;
        app_ = std::make_unique<eng::Application>(o);
        started = app_->start();
    }
    ~ShellRun() { app_->finish(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app_->step();
            eng::HttpClient::wait(1);
        }
    }
    bool until(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    bool scene(const char* name) { return until([&] { return eng::SceneManager::activeSceneName() == name; }); }
    void tap(eng::GameObject& g) {
        eng::Canvas::forceUpdateCanvases();
        eng::Vec2 at = g.getComponent<eng::RectTransform>()->screenRect().center();
        eng::Input::injectTouchDown(1, at.x, at.y);
        frames(1);
        eng::Input::injectTouchUp(1);
        frames(1);
    }
    bool tap(const std::string& name) {
        eng::GameObject* g = eng::GameObject::find(name);
        if (!g) return false;
        tap(*g);
        return true;
    }
    void picture(const fs::path& file) {
        eng::Graphics::current()->captureOnPresent(file);
        frames(1);
        if (const char* keep = std::getenv("BASEKEEP_SHELL_PICTURES"))
            fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
    }
    bool started = false;

private:
    std::unique_ptr<eng::Application> app_;
};

UGUIDialogue* display() {
    eng::GameObject* g = eng::GameObject::find("DialogueCanvas");
    return g ? g->getComponent<UGUIDialogue>() : nullptr;
}

eng::GameObject* firstOption() {
    UGUIDialogue* d = display();
    if (!d || !d->optionsGroup->gameObject().activeInHierarchy()) return nullptr;
    for (eng::Transform* t : d->optionsGroup->transform().children())
        if (&t->gameObject() != &d->optionButton->gameObject() && t->gameObject().activeSelf()) return &t->gameObject();
    return nullptr;
}

void expectPicture(const fs::path& file) {
    auto img = eng::Image::load(file);
    ASSERT_TRUE(img) << file;
    EXPECT_EQ(img->width, 640);
    EXPECT_GT(img->distinctColours(), 16u) << file;
}

void secondRun(const fs::path& data) {
    ShellRun run(data);
    ASSERT_TRUE(run.started);
    // No terms this time: straight through to the title, where the intro does not play again.
    ASSERT_TRUE(run.scene("MainMenu"));
    run.frames(30);
    EXPECT_EQ(eng::SettingsStore::get().getInt("hasReadAgreement"), 1);
    EXPECT_EQ(eng::LocalizationService::get().currentLanguage(), "Vietnamese");
    EXPECT_TRUE(eng::SaveFile::get().getBool("TUTQuillet"));
    EXPECT_FALSE(display()->subtitlesGroup->gameObject().activeSelf()) << "the intro is not asked again";
}

}  // namespace

TEST(ShellScenario, FromTheTermsThroughTheIntroAndTheLanguageToTheReminder) {
    if (const char* data = std::getenv(kSecondRun)) return secondRun(data);
    fs::path dir = basekeep_test::makeTempDir("shell_flow");
    basekeep_test::packFixtures(dir / "AssetBundles");
    basekeep_test::BundleServer server(dir / "AssetBundles", true);
    ::setenv("BASEKEEP_BUNDLE_SERVER", server.baseUrl().c_str(), 1);
    ::setenv("BASEKEEP_CA_FILE", basekeep_test::TestCertificates::get().caCert.c_str(), 1);
    eng::HttpClient::setExtraCaFile({});
    eng::DebugTools::setEnabled(true);
    fs::path data = dir / "data";
    {
        ShellRun run(data);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.until([] { return eng::GameObject::find("buttonAccept") != nullptr; }));
        run.frames(5);
        run.picture(dir / "shell_terms.png");
        ASSERT_TRUE(run.tap("buttonAccept"));
        ASSERT_TRUE(run.scene("MainMenu"));

        // The intro types its lines and stops at the choice; the first option goes on.
        ASSERT_TRUE(run.until([] { return firstOption() != nullptr; }));
        run.frames(10);
        EXPECT_EQ(display()->actorSpeech->text, "So, are you ready to defend the base?");
        run.picture(dir / "shell_choice.png");
        run.tap(*firstOption());
        ASSERT_TRUE(run.until([] { return eng::SaveFile::get().getBool("TUTQuillet"); }));

        // Tiếng Việt from the language menu, then the help button replays the intro in it.
        eng::Transform* content = eng::GameObject::find("LanguageMenu")->transform().find("Content");
        ASSERT_EQ(content->childCount(), 2);
        run.tap(content->getChild(1)->gameObject());
        EXPECT_EQ(eng::LocalizationService::get().currentLanguage(), "Vietnamese");
        ASSERT_TRUE(run.tap("btnHelp"));
        const std::string hello = "Chào chỉ huy! Tôi là Quillet, người canh giữ căn cứ này.";
        ASSERT_TRUE(run.until([&] { return display()->actorSpeech->text == hello; }, 600));
        run.picture(dir / "shell_menu.png");

        // Away: one reminder, in Vietnamese, a day ahead.
        auto* rec = eng::LocalNotifications::recording();
        ASSERT_NE(rec, nullptr);
        eng::Engine::sendApplicationFocus(false);
        ASSERT_EQ(rec->pending().size(), 1u);
        EXPECT_EQ(rec->pending()[0].title, "Nhớ bạn quá");
        eng::Engine::sendApplicationFocus(true);
        EXPECT_TRUE(rec->pending().empty());

        // Eleven quick taps on the hidden corner button open the console.
        eng::GameObject* corner = eng::GameObject::find("ConsoleButton");
        ASSERT_NE(corner, nullptr);
        for (int i = 0; i < 11; ++i) run.tap(*corner);
        eng::GameObject* console = eng::GameObject::find("Console");
        ASSERT_NE(console, nullptr);
        EXPECT_TRUE(console->getComponent<eng::DeveloperConsole>()->isActive());
    }
    ::unsetenv("BASEKEEP_BUNDLE_SERVER");
    ::unsetenv("BASEKEEP_CA_FILE");
    eng::DebugTools::setEnabled(eng::DebugTools::builtWithDebugTools());
    for (const char* pic : {"shell_terms.png", "shell_choice.png", "shell_menu.png"}) expectPicture(dir / pic);

    // A second process on the same data folder (and the same bundle server).
    ::setenv("BASEKEEP_BUNDLE_SERVER", server.baseUrl().c_str(), 1);
    ::setenv("BASEKEEP_CA_FILE", basekeep_test::TestCertificates::get().caCert.c_str(), 1);
    fs::path log = dir / "second.log";
    std::string cmd = std::string(kSecondRun) + "='" + data.string() + "' '" + fs::read_symlink("/proc/self/exe").string() +
                      "' --gtest_filter=ShellScenario.* > '" + log.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    ::unsetenv("BASEKEEP_BUNDLE_SERVER");
    ::unsetenv("BASEKEEP_CA_FILE");
    std::stringstream out;
    out << std::ifstream(log).rdbuf();
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out.str();
    EXPECT_NE(out.str().find("[  PASSED  ] 1 test"), std::string::npos) << out.str();
}
