// The app shell on the real scenes, headless, by injected touches: "Boot" with the terms accepted by
// a press (the shipped bundles from the test server), "init" to the title, the guide's intro typed and a
// choice pressed, Vietnamese chosen and the intro replayed in it, a focus loss recorded as a
// reminder, and, with debug tools, eleven quick taps opening the console. A second process on the
// same data folder asks nothing and keeps the language and the intro's flag. Pictures of the terms,
// a choice and the title with the language menu are taken and checked for more than a cleared
// screen; BASEKEEP_SHELL_PICTURES=<dir> keeps them and BASEKEEP_SHELL_SIZE (e.g. "1280x720", for
// the README's pictures) plays at another size than the small default.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/DebugTools.h"
#include "engine/core/Core.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DeveloperConsole.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/services/LocalizationService.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/dialogue/UGUIDialogue.h"
#include "tests/fixtures/bundle-server/BundleServer.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/AppRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecondRun = "BASEKEEP_SHELL_SECOND_RUN";

struct Size {
    int w = 640, h = 360;
};
Size screenSize() {
    Size s;
    if (const char* v = std::getenv("BASEKEEP_SHELL_SIZE")) std::sscanf(v, "%dx%d", &s.w, &s.h);
    return s;
}

// From the build's first scene, with the bundle requests moved on between frames.
class ShellRun : public basekeep_test::AppRun {
public:
    explicit ShellRun(const fs::path& data)
        : AppRun({.dataDir = data,
                  .width = screenSize().w,
                  .height = screenSize().h,
                  .frameLimit = 3000,
                  .waitForNetwork = true,
                  .picturesEnv = "BASEKEEP_SHELL_PICTURES"}) {}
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

void expectPicture(const fs::path& file) { basekeep_test::expectPicture(file, 16, screenSize().w); }

void secondRun(const fs::path& data) {
    ShellRun run(data);
    ASSERT_TRUE(run.started);
    // No terms this time: straight through to the title, where the intro does not play again.
    bool askedTerms = false, spoke = false;
    auto watch = [&] {
        eng::GameObject* accept = eng::GameObject::find("buttonAccept");
        askedTerms = askedTerms || (accept && accept->activeInHierarchy());
        UGUIDialogue* d = display();
        spoke = spoke || (d && d->subtitlesGroup->gameObject().activeSelf());
    };
    ASSERT_TRUE(run.until([&] {
        watch();
        return eng::SceneManager::activeSceneName() == "MainMenu";
    }));
    for (int i = 0; i < 60; ++i) {
        run.frames(1);
        watch();
    }
    EXPECT_FALSE(askedTerms) << "the terms are not asked again";
    EXPECT_FALSE(spoke) << "the intro is not played again";
    EXPECT_EQ(eng::SettingsStore::get().getInt("hasReadAgreement"), 1);
    EXPECT_EQ(eng::LocalizationService::get().currentLanguage(), "Vietnamese");
    EXPECT_TRUE(eng::SaveFile::get().getBool("TUTQuillet"));
    // The title is in the kept language.
    eng::GameObject* reset = eng::GameObject::find("btnResetTutorial");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->transform().find("Text")->gameObject().getComponent<eng::Text>()->text,
              "Đặt lại\nhướng dẫn\n(xoá cả tên và\nảnh đại diện)");
}

}  // namespace

TEST(ShellScenario, FromTheTermsThroughTheIntroAndTheLanguageToTheReminder) {
    if (const char* data = std::getenv(kSecondRun)) return secondRun(data);
    fs::path dir = basekeep_test::makeTempDir("shell_flow");
    // The shipped bundles, so the guide shows his portrait.
    std::string pack = std::string("'") + MAKE_BUNDLES_EXE + "' '" + (basekeep_test::sourceDir() / "assets" / "bundles").string() +
                       "' '" + (dir / "AssetBundles").string() + "' >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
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
        // The replayed line stands at the bottom, where the canvas puts it (not where the first
        // run's choice moved it, nor where it stood before the canvas was laid out).
        eng::Canvas::forceUpdateCanvases();
        EXPECT_LT(display()->subtitlesGroup->screenRect().yMin(), 0.1f * static_cast<float>(screenSize().h));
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
        auto* developer = console->getComponent<eng::DeveloperConsole>();
        EXPECT_TRUE(developer->isActive());
        // It works: a command typed into it runs, and its answer shows in the view.
        developer->submit("help");
        run.frames(1);
        EXPECT_NE(developer->logText->text.find("commands: help, clear"), std::string::npos) << developer->logText->text;
    }
    ::unsetenv("BASEKEEP_BUNDLE_SERVER");
    ::unsetenv("BASEKEEP_CA_FILE");
    eng::DebugTools::setEnabled(eng::DebugTools::builtWithDebugTools());
    for (const char* pic : {"shell_terms.png", "shell_choice.png", "shell_menu.png"}) expectPicture(dir / pic);

    // A second process on the same data folder (and the same bundle server).
    ::setenv("BASEKEEP_BUNDLE_SERVER", server.baseUrl().c_str(), 1);
    ::setenv("BASEKEEP_CA_FILE", basekeep_test::TestCertificates::get().caCert.c_str(), 1);
    basekeep_test::runAgainInAnotherProcess(kSecondRun, data.string(), "ShellScenario.*", dir / "second.log");
    ::unsetenv("BASEKEEP_BUNDLE_SERVER");
    ::unsetenv("BASEKEEP_CA_FILE");
}
