/*
 * Exercises the application shell on two levels. Some tests run the built game as a child process
 * through runGame and judge it by exit code, log and screenshot; others call the engine inside the
 * test process, where a probe component in a tiny scene records what an Application passes on. The
 * in-process runs change the process-wide settings store and the asset and data paths, so they put
 * these back at their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <SDL.h>

#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Image.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Platform.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Runs the built game with `args`, its output into `log`; returns the exit code (-1 when it did
// not exit normally).
int runGame(const std::string& args, const fs::path& log, const std::string& prefix = "") {
    // Single quotes keep a path with spaces in one piece. Each run empties the log first, and 2>&1
    // after the redirect sends the error output there too. The prefix stands before the executable
    // so that env or xvfb-run can wrap it.
    std::string cmd = prefix + "'" BASEKEEP_EXE "' " + args + " >'" + log.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    // WEXITSTATUS has a meaning only when WIFEXITED holds, so a failed launch or an abnormal end
    // becomes -1, a value no exit status can take.
    if (rc == -1 || !WIFEXITED(rc)) return -1;
    return WEXITSTATUS(rc);
}

// A file that cannot be opened gives an empty string, so the result can go straight into a failure
// message.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell's `command -v` exits with 0 only when it finds the tool.
bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

}  // namespace

TEST(AppOptions, ParsesTheCommandLine) {
    std::string err;
    // Mixes the two spellings, `--name value` and `--name=value`, so both are covered by one
    // command line.
    auto o = AppOptions::parse({"basekeep", "--headless", "--frames", "120", "--screenshot", "out.png", "--seed=7",
                                "--scene", "Boot", "--data-dir", "/tmp/d", "--width", "360", "--height=640",
                                "--seconds", "2.5"},
                               err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 120);
    EXPECT_EQ(o->screenshot, "out.png");
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->scene, "Boot");
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->width, 360);
    EXPECT_EQ(o->height, 640);
    EXPECT_DOUBLE_EQ(o->seconds, 2.5);
    auto d = AppOptions::parse({"basekeep"}, err);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->headless);
    // Without the option the count stays at -1, outside what the command line accepts, as the rows
    // for 0 and -3 below show.
    EXPECT_EQ(d->frames, -1);
    EXPECT_EQ(d->width, 1280);
    EXPECT_EQ(d->height, 720);
    EXPECT_FALSE(d->seed);

    // Each row must be refused with an error that contains `mentions`, either the option or the
    // value at fault. The rows cover a missing value, non-numbers, trailing text as in 12x,
    // numbers out of range, an empty name, a value given to a flag and an unknown option.
    struct Bad { std::vector<std::string> args; const char* mentions; } bad[] = {
        {{"basekeep", "--frames"}, "--frames"},
        {{"basekeep", "--frames", "ten"}, "ten"},
        {{"basekeep", "--frames", "0"}, "--frames"},
        {{"basekeep", "--frames", "-3"}, "-3"},
        {{"basekeep", "--frames", "12x"}, "12x"},
        {{"basekeep", "--seconds", "nan"}, "nan"},
        {{"basekeep", "--seconds", "0"}, "--seconds"},
        {{"basekeep", "--width", "0"}, "--width"},
        {{"basekeep", "--height", "99999"}, "99999"},
        {{"basekeep", "--seed", "-1"}, "-1"},
        {{"basekeep", "--scene", ""}, "--scene"},
        {{"basekeep", "--headless=yes"}, "--headless"},
        {{"basekeep", "--fullscreen"}, "--fullscreen"},
    };
    for (const auto& b : bad) {
        // Cleared so that the message of the previous row cannot satisfy this one.
        err.clear();
        EXPECT_FALSE(AppOptions::parse(b.args, err)) << b.args.back();
        EXPECT_NE(err.find(b.mentions), std::string::npos) << err;
    }
}

TEST(App, HeadlessRunWritesTheLastFrame) {
    fs::path dir = basekeep_test::makeTempDir("app_headless");
    // A private data folder keeps the run away from the settings of whoever runs the tests.
    std::string data = " --data-dir '" + (dir / "data").string() + "'";
    ASSERT_EQ(runGame("--headless --frames 120 --screenshot '" + (dir / "out.png").string() + "'" + data, dir / "a.log"), 0)
        << slurp(dir / "a.log");
    auto img = Image::load(dir / "out.png");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 1280);
    EXPECT_EQ(img->height, 720);
    EXPECT_GT(img->distinctColours(), 16u) << "the first scene draws more than a cleared screen";

    // The same run again gives the same picture; a phone-shaped frame has its size.
    ASSERT_EQ(runGame("--headless --frames 120 --screenshot '" + (dir / "again.png").string() + "'" + data, dir / "b.log"), 0);
    auto again = Image::load(dir / "again.png");
    ASSERT_TRUE(again);
    // Both runs share one data folder, so whatever the first one stored there must not change the
    // picture either. Comparing pixels instead of files leaves the image encoding out of it.
    EXPECT_EQ(again->rgba, img->rgba);
    ASSERT_EQ(runGame("--headless --seconds 0.5 --width 360 --height 640 --screenshot '" + (dir / "tall.png").string() +
                          "'" + data,
                      dir / "c.log"),
              0)
        << slurp(dir / "c.log");
    auto tall = Image::load(dir / "tall.png");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->width, 360);
    EXPECT_EQ(tall->height, 640);
}

// Counts overlapping matches too, because the search resumes one character after each hit: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(App, FailuresExitWithAnErrorCodeAndOneClearLine) {
    fs::path dir = basekeep_test::makeTempDir("app_fail");
    std::string data = " --data-dir '" + (dir / "data").string() + "'";
    // No display at all: the runner's dummy driver is taken away too.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER SDL_AUDIODRIVER=dummy ";
    // `says` lists the texts the log must contain. For exit code 1 its first entry must also
    // appear exactly once, so put the text that belongs to the error line alone in front.
    struct Case {
        const char* what;
        std::string prefix, args;
        int code;
        std::vector<std::string> says;
    } cases[] = {
        {"unknown option", "", "--headless --frobnicate", 2, {"--frobnicate"}},
        {"unknown scene", "", "--headless --frames 2 --scene NoSuchScene" + data, 1, {"NoSuchScene", "MainMenu", "LevelMenu, Game"}},
        {"unwritable screenshot", "", "--headless --frames 2 --screenshot /proc/nope/out.png" + data, 1, {"cannot write /proc/nope/out.png"}},
        {"missing assets folder", "", "--headless --frames 2 --assets-dir /nonexistent/assets" + data, 1, {"/nonexistent/assets"}},
        {"no display", noDisplay, "--frames 5" + data, 1, {"--headless", "xvfb-run tools/play"}},
    };
    for (const auto& c : cases) {
        // One log name serves all rows, since the redirect in runGame empties the file before each
        // run.
        fs::path log = dir / "run.log";
        EXPECT_EQ(runGame(c.args, log, c.prefix), c.code) << c.what << "\n" << slurp(log);
        std::string out = slurp(log);
        for (const auto& part : c.says) EXPECT_NE(out.find(part), std::string::npos) << c.what << ": " << part << "\n" << out;
        // Code 2 marks a command line that was refused and is not held to the one-line rule; the
        // code 1 rows parse well and fail afterwards.
        if (c.code == 1) {
            EXPECT_EQ(occurrences(out, "error: "), 1u) << c.what << ": said once, in one line\n" << out;
            EXPECT_EQ(occurrences(out, c.says.front()), 1u) << c.what << "\n" << out;
        }
    }
    // Asking for help counts as success, and the text must name the environment variables and the
    // default data folder as well as the options.
    EXPECT_EQ(runGame("--help", dir / "help.log"), 0);
    std::string help = slurp(dir / "help.log");
    for (const char* part : {"--headless", "--verbose", "--data-dir", "BASEKEEP_DATA_DIR", "XDG_DATA_HOME", ".local/share/basekeep",
                             "xvfb-run tools/play"})
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
}

TEST(App, TheDefaultLogIsAFewLinesAndVerboseShowsTheRest) {
    fs::path dir = basekeep_test::makeTempDir("app_log");
    // The battle's start: its music and ads log details.
    std::string args = "--headless --scene Game --seconds 1 --data-dir '" + (dir / "data").string() + "'";
    ASSERT_EQ(runGame(args, dir / "quiet.log"), 0) << slurp(dir / "quiet.log");
    ASSERT_EQ(runGame(args + " --verbose", dir / "verbose.log"), 0) << slurp(dir / "verbose.log");
    std::string quiet = slurp(dir / "quiet.log"), verbose = slurp(dir / "verbose.log");
    EXPECT_NE(quiet.find("starting; graphics: headless"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("scene Game loaded"), std::string::npos) << quiet;
    // Newlines stand for lines: the default run may print three at most, and the verbose run must
    // print at least three more than the default one did.
    EXPECT_LE(occurrences(quiet, "\n"), 3u) << quiet;
    EXPECT_GT(occurrences(verbose, "\n"), occurrences(quiet, "\n") + 2) << verbose;
    EXPECT_NE(verbose.find("playMusic"), std::string::npos) << verbose;
}

TEST(App, OpensAWindowOnARealDisplay) {
    // Decided at run time, so a machine without the tool reports a skip and not a failure.
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = basekeep_test::makeTempDir("app_window");
    // A real X display: the test runner's dummy driver must not leak into the game.
    // The system's GL and D-Bus libraries keep memory to the end of the process; a sanitizer build
    // of the game must not count that as ours (the headless runs above still check for leaks).
    // The sound system's own driver choice too: ALSA's complaints on a machine without a sound card
    // must stay out of the default output.
    std::string prefix = "env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER -u SDL_AUDIODRIVER "
                         "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                         "xvfb-run -a -s '-screen 0 1280x800x24' ";
    int rc = runGame("--frames 30 --screenshot '" + (dir / "win.png").string() + "' --data-dir '" + (dir / "data").string() + "'",
                     dir / "w.log", prefix);
    ASSERT_EQ(rc, 0) << slurp(dir / "w.log");
    // A screenshot alone could also come from a headless run; this log text shows that the window
    // path was taken.
    EXPECT_NE(slurp(dir / "w.log").find("graphics: window"), std::string::npos) << slurp(dir / "w.log");
    EXPECT_EQ(slurp(dir / "w.log").find("ALSA lib"), std::string::npos) << slurp(dir / "w.log");
    auto img = Image::load(dir / "win.png");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 1280);
    EXPECT_EQ(img->height, 720);
    EXPECT_GT(img->distinctColours(), 16u);
}

namespace {

// Records what the application tells components.
class AppProbe : public eng::Component {
public:
    // Static because the engine creates the component from the scene file and the test holds no
    // pointer to it. The list outlives a test, so one that compares it must clear it first.
    static inline std::vector<std::string> events;
    static void describe(eng::TypeBuilder<AppProbe>&) {}
    void onApplicationFocus(bool focus) override { events.push_back(focus ? "focus" : "blur"); }
    void onApplicationQuit() override {
        events.push_back("quit");
        // Written during the quit callback, so this value reaches the disk only if the final save
        // comes after the components have been told.
        eng::SettingsStore::get().setInt("quitSeen", 1);
    }
    void update() override {
        // Input is polled in a fixed order, so a press and an Escape that arrive in one frame are
        // recorded as press, then back, whatever their order in the queue.
        if (eng::Input::getMouseButtonDown(0)) {
            eng::Vec2 p = eng::Input::mousePosition();
            events.push_back("press " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        }
        if (eng::Input::getKeyDown(eng::KeyCode::Escape)) events.push_back("back");
        if (eng::Input::getKeyUp(eng::KeyCode::Escape)) events.push_back("back up");
    }
};

// SDL copies the event into its own queue, so passing the address of this local parameter is
// enough.
void push(SDL_Event e) { SDL_PushEvent(&e); }

}  // namespace

TEST(App, WindowEventsReachTheGameAndClosingQuitsInOrder) {
    fs::path dir = basekeep_test::makeTempDir("app_events");
    fs::create_directories(dir / "assets/scenes");
    // A one-scene assets folder with a single probe object, so the run depends on none of the
    // game's real data.
    std::ofstream(dir / "assets/build.json") << R"({"scenes": ["Probe"], "first": "Probe"})";
    std::ofstream(dir / "assets/scenes/Probe.json")
        << R"({"objects": [{"name": "probe", "components": [{"type": "AppProbe"}]}]})";
    // The scene file refers to the component by this name, so it has to be registered before the
    // application loads the scene.
    eng::registerComponent<AppProbe>("AppProbe");
    eng::SettingsStore::resetForTests(dir / "data");
    AppProbe::events.clear();

    eng::AppOptions o;
    o.width = 320;
    o.height = 200;
    o.assetsDir = dir / "assets";
    o.dataDir = dir / "data";
    o.screenshot = dir / "last.png";
    eng::Application app(o);
    ASSERT_TRUE(app.start());
    // `headless` is left at its default of off, so this run takes the window path and reads the
    // SDL event queue inside the test process.
    EXPECT_FALSE(eng::Application::isHeadless());
    ASSERT_TRUE(app.step());

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;  // from the top in the window
    push(e);
    // SDL_Event is a union, so it is zeroed between kinds; otherwise bytes of the mouse fields
    // would be read as key fields.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    ASSERT_TRUE(app.step());
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    ASSERT_TRUE(app.step());
    // The event type is still SDL_WINDOWEVENT from the focus loss, so only the kind of window
    // event changes.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    ASSERT_TRUE(app.step());
    e = {};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(app.step()) << "closing the window ends the run after that frame";
    EXPECT_EQ(app.finish(), 0);

    // Window y counts from the top and the game's from the bottom, so 20 in a window 200 high
    // becomes 200 - 1 - 20 = 179. No key-up is ever pushed: "back up" after "blur" shows that
    // losing the focus releases held keys, without which Escape would seem stuck. "quit" comes
    // last and once.
    std::vector<std::string> want = {"press 10,179", "back", "blur", "back up", "focus", "quit"};
    EXPECT_EQ(AppProbe::events, want);
    // Reloaded before the read, so that the value is checked as saved and not as the probe left it
    // in memory.
    eng::SettingsStore::reload();
    EXPECT_EQ(eng::SettingsStore::get().getInt("quitSeen"), 1) << "settings are saved on an orderly quit";
    auto last = eng::Image::load(dir / "last.png");
    ASSERT_TRUE(last) << "the window's last frame is kept too";
    EXPECT_EQ(last->width, 320);
    // The store and both paths belong to the whole process; later tests would otherwise keep
    // working in this temp folder.
    eng::SettingsStore::resetForTests({});
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    eng::Paths::setDataDir({});
}

TEST(App, ADataFolderThatCannotKeepProgressIsSaidAtStartAndFailsTheExit) {
    fs::path dir = basekeep_test::makeTempDir("app_data");
    fs::create_directories(dir / "assets/scenes");
    std::ofstream(dir / "assets/build.json") << R"({"scenes": ["Probe"], "first": "Probe"})";
    std::ofstream(dir / "assets/scenes/Probe.json")
        << R"({"objects": [{"name": "probe", "components": [{"type": "AppProbe"}]}]})";
    // A plain file in the folder's place fails for every user, root included, which a folder
    // without write permission would not.
    std::ofstream(dir / "plain-file") << "not a folder";
    eng::registerComponent<AppProbe>("AppProbe");
    // `reason` is also the switch for a row: null means the folder works, and the expected
    // warnings and exit code below all follow from it.
    struct Case { const char* what; fs::path data; const char* reason; } cases[] = {
        {"usable", dir / "data", nullptr},
        {"a file", dir / "plain-file", "it is a file"},
        {"under a file", dir / "plain-file/data", "cannot create it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and store are shared by the rows. Without clearing, the warning logged for "a file"
        // would still be there when "under a file" is checked.
        eng::Log::clear();
        eng::SettingsStore::resetForTests({});
        eng::AppOptions o;
        o.headless = true;
        o.width = 64;
        o.height = 64;
        o.assetsDir = dir / "assets";
        o.dataDir = c.data;
        eng::Application app(o);
        ASSERT_TRUE(app.start()) << "the game still runs";
        EXPECT_EQ(eng::Log::containsPart("cannot keep progress"), c.reason != nullptr);
        if (c.reason) {
            EXPECT_TRUE(eng::Log::containsPart(c.reason));
        }
        app.step();
        // AppProbe changes a setting on quit, so the final save has something to write.
        EXPECT_EQ(app.finish(), c.reason ? 1 : 0) << "a lost final save fails the exit";
        EXPECT_EQ(eng::Log::containsPart("could not be saved on quit"), c.reason != nullptr);
    }
    eng::SettingsStore::resetForTests({});
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    eng::Paths::setDataDir({});
}

TEST(App, OpenUrlRefusesWhatThePageOpenerRefuses) {
    // Never a valid address here: outside a started headless app it would reach the desktop.
    const std::string refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "https:///path",
        "http://",
        "https://example.com/\nsecond line",
        "https://exa mple.com/",
        std::string("https://example.com/\0x", 22),
        "https://x.com/" + std::string(9000, 'a'),
    };
    // The row with the zero byte gives its length, 22, by hand: 20 characters up to the last
    // slash, the zero byte and the x. Built from the literal alone, the string would end at the
    // slash and be a valid address, which must not be opened here.
    for (const auto& url : refused) {
        SCOPED_TRACE(urlForLog(url));
        Log::clear();
        Application::openURL(url);
        EXPECT_TRUE(Log::containsPart("open URL refused"));
        // The refusal text has no colon after "URL", so it cannot match this part; finding it
        // would mean that the address was passed on.
        EXPECT_FALSE(Log::containsPart("open URL: "));
    }
    // Null means no objection. The check is called directly because openURL would go on to open an
    // accepted address.
    EXPECT_EQ(webUrlRefusal("HTTPS://example.com/apps"), nullptr) << "the scheme in any case";
}
