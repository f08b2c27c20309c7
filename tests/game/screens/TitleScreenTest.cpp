// The title screen: stored sound choices shown on the first start of the process, the toggles
// storing them and starting or stopping the title music, and the buttons.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/screens/PanelMain.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;
namespace fs = std::filesystem;

namespace {

class TitleScreenTest : public ScreensTest {
protected:
    // Builds the title inactive, connects the toggles and then activates it, so that references
    // and listeners are in place when the panel starts. The frame at the end lets that start
    // happen before a test looks at the result.
    PanelMain& makeTitle() {
        object("music").addComponent<musicScript>();
        fader = &probe("PanelFade");
        eng::GameObject& root = canvas();
        eng::GameObject& panel = ui("PanelMain", &root);
        panel.setActive(false);
        auto* title = panel.addComponent<PanelMain>();
        title->btnStart = &label("Text", &ui("btnStart", &panel), "?");
        title->toggleMusic = ui("ToggleMusic", &panel).addComponent<eng::Toggle>();
        title->toggleSFX = ui("ToggleSfx", &panel).addComponent<eng::Toggle>();
        // The toggles call back like the scene's bindings do.
        title->toggleMusic->onValueChanged.addListener([title](bool) { title->OnToggle(&title->toggleMusic->gameObject()); });
        // The listener holds a plain pointer to the title, which works because the toggle is a
        // child of the same panel.
        title->toggleSFX->onValueChanged.addListener([title](bool) { title->OnToggle(&title->toggleSFX->gameObject()); });
        panel.setActive(true);
        frames(1);
        return *title;
    }
    static eng::GameObject* named(const char* n) { return &eng::GameObject::create(n); }

    Probe* fader = nullptr;
};

// A stored "sound" of 1 means muted: the toggle shows on and no music plays, while 0 starts
// "bgsound". The "sfx" value changes only its own toggle.
TEST_F(TitleScreenTest, TheFirstStartShowsTheStoredSoundChoices) {
    struct Case {
        std::int32_t sound, sfx;
        bool musicOn, sfxOn;
        const char* playing;
    } cases[] = {{1, 0, true, false, ""}, {0, 1, false, true, "bgsound"}, {0, 0, false, false, "bgsound"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound * 10 + c.sfx);
        // Destroys the singletons, so each round counts as a first start. The settings store
        // survives this, which is why both keys are written again below.
        resetAll();
        eng::SettingsStore::get().setInt("sound", c.sound);
        eng::SettingsStore::get().setInt("sfx", c.sfx);
        PanelMain& title = makeTitle();
        EXPECT_EQ(title.toggleMusic->isOn(), c.musicOn);
        EXPECT_EQ(title.toggleSFX->isOn(), c.sfxOn);
        EXPECT_EQ(GameManager::getInstance().musicName, c.playing) << "an unmuted title plays its music";
    }
}

TEST_F(TitleScreenTest, TogglesStoreTheChoiceAndStartOrStopTheMusic) {
    eng::SettingsStore::get().setInt("sound", 1);
    PanelMain& title = makeTitle();
    GameManager& gm = GameManager::getInstance();
    EXPECT_EQ(gm.musicName, "");
    // Changing the toggle calls the listener and through it OnToggle, as a press would. Off means
    // not muted, so 0 is stored and the music begins.
    title.toggleMusic->setIsOn(false);
    EXPECT_EQ(GameData::getInstance().isSoundOn, 0);
    EXPECT_EQ(storedInt("sound"), 0);
    EXPECT_EQ(gm.musicName, "bgsound");
    title.toggleMusic->setIsOn(true);
    EXPECT_EQ(storedInt("sound"), 1);
    EXPECT_EQ(gm.musicName, "");

    // Asserted so that the last check means something: the effect must really be playing before
    // the toggle can stop it.
    ASSERT_TRUE(gm.playSfx("explosion"));
    title.toggleSFX->setIsOn(true);
    EXPECT_EQ(GameData::getInstance().isSfxOn, 1);
    EXPECT_EQ(storedInt("sfx"), 1);
    EXPECT_FALSE(gm.isPlayingSfx("explosion"));
}

TEST_F(TitleScreenTest, TheButtons) {
    fs::path dir = basekeep_test::makeTempDir("title-url");
    fs::path out = dir / "url.txt";
    fs::path script = dir / "opener";
    // The script stands in for the browser and writes down the address it is given. It writes to a
    // second file and renames it at the end, so the awaited file appears only once it is complete.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir / "tmp").string() << "\"\nmv \""
                          << (dir / "tmp").string() << "\" \"" << out.string() << "\"\n";
    // The script needs the execute permission to be run as a program.
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("BASEKEEP_URL_OPENER", script.c_str(), 1);

    PanelMain& title = makeTitle();
    // Drops the lines logged while the scene was built, so that an empty log below speaks for the
    // two clicks alone.
    eng::Log::clear();
    for (const char* nothing : {"btnReview", "btnSomething"}) title.OnClick(named(nothing));
    EXPECT_TRUE(fader->returnTitles.empty());
    EXPECT_TRUE(eng::Log::lines().empty());

    title.OnClick(named("btnStart"));
    EXPECT_EQ(fader->returnTitles, std::vector<std::int32_t>{2});
    title.OnClick(named("btnGC"));
    EXPECT_TRUE(eng::Log::contains("showLeaderboard"));

    title.OnClick(named("btnMore"));
    // The opener runs as a process of its own, so the test polls for its file, for up to 500 * 10
    // ms = 5 s. If the file never appears, the text stays empty and the comparison fails.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream url;
    url << std::ifstream(out).rdbuf();
    EXPECT_EQ(url.str(),
              "https://itunes.apple.com/WebObjects/MZSearch.woa/wa/search"
              "?submit=seeAllLockups&media=software&entity=software&term=morvine");
    ::unsetenv("BASEKEEP_URL_OPENER");
}

}  // namespace
