#pragma once
// The game's process: options, the backend (a window, or headless), the first scene and the frame
// loop, and the application services that game code calls (quit, platform, URLs).
//
// Backends
// - Window: an SDL window titled "Basekeep" (1280 x 720 unless set, resizable), the accelerated
//   renderer or the software one, sound when there is a device (muted otherwise). Frames run on
//   real time, paced to Time::targetFrameRate() (60 when unset). Closing the window quits; focus
//   changes reach components' onApplicationFocus (and losing focus releases keys and cancels
//   touches).
// - Headless (--headless): no display or sound device is touched. An off-screen software surface,
//   muted audio that still keeps time, a fixed frame time of 1/60 s and the shared random generator
//   seeded (--seed, else 1), so a run of N frames gives the same result every time.
// Either way, --screenshot writes the last frame as PNG.
//
// A run ends after --frames N frames, after --seconds S seconds (headless: that many seconds of
// frames), when game code calls Application::quit(), or when the window closes. On an orderly end
// the components get onApplicationQuit, the settings store is saved if it changed, and every
// object is destroyed before the devices close.
//
// Exit codes: 0 success; 1 a failure at run time (no device, the first scene did not load, the
// screenshot could not be written); 2 bad options.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Graphics;

struct AppOptions {
    bool headless = false;
    bool software = false;            // window: skip the accelerated renderer
    std::int64_t frames = -1;         // -1: no limit
    double seconds = -1;              // -1: no limit
    std::string scene;                // empty: build.json's first scene
    std::filesystem::path screenshot; // empty: none
    std::filesystem::path dataDir;    // empty: the default user data folder
    std::filesystem::path assetsDir;  // empty: the default assets search
    std::optional<std::uint64_t> seed;
    int width = 1280;
    int height = 720;
    bool help = false;
    bool verbose = false;             // echo every log line (the default shows notices and up)

    // Parses argv (argv[0] is the program). On failure returns nothing and sets `error`.
    static std::optional<AppOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::optional<AppOptions> parse(int argc, char** argv, std::string& error);
    static std::string usage();
};

enum class RuntimePlatform : std::uint8_t { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, Headless };

class Application {
public:
    explicit Application(AppOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Everything: start, frames, shut down. Returns the exit code.
    int run();

    // The same in pieces (tests): start() opens the devices and loads the first scene; step() runs
    // one frame and returns false once the run should end; finish() shuts down and returns the
    // exit code. finish() also runs from the destructor when needed.
    bool start();
    bool step();
    int finish();
    std::int64_t framesRun() const { return frames_; }

    // Application services for game code.
    static void quit();
    static RuntimePlatform platform();
    static bool isEditor() { return false; }
    static bool isMobilePlatform();
    static bool isHeadless();
    static bool isFocused();
    static std::string persistentDataPath();
    static std::string version();
    // Opens a web page in the user's browser (window backend); headless only records it.
    static void openURL(std::string_view url);
    static const std::vector<std::string>& openedURLs();  // every URL asked for, for tests
    static Application* current();
    // The sorting layers build.json names under "sortingLayers" (a start does this; tests and
    // benchmarks that draw the game's scenes call it too); a bad list keeps the default layer only.
    static void loadSortingLayers();

private:
    void pumpEvents();

    AppOptions opts_;
    std::unique_ptr<Graphics> graphics_;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool quitting_ = false;
    int exitCode_ = 0;
    std::int64_t frames_ = 0;
    double elapsed_ = 0;
    std::uint64_t lastCounter_ = 0;
    bool sdlEvents_ = false;
};

}  // namespace eng
