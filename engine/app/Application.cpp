/*
 * Takes the game from command-line options to an exit code: start() brings up folders, random
 * numbers, graphics, sound, input and UI and loads a scene, step() runs and presents one frame,
 * and finish() saves and tears down. run() chains the three, but a caller may drive them itself in
 * that order. With a window, SDL events and the real clock feed each frame; headless, no events
 * are read and time moves by a fixed amount. A failed start is remembered, so step() then refuses
 * to run and finish() returns the failure code. The current application, the headless and focus
 * flags and the URL list are shared by the whole process.
 */
#include "engine/app/Application.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayers.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Platform.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {

// Being constant, it lets step() turn a time limit into a frame count: 2 seconds are 120 frames.
constexpr double kHeadlessFrame = 1.0 / 60.0;

// Set by start(), not by the constructor, and cleared by finish() only if it still points to that
// application.
Application* g_current = nullptr;
// Not put back by finish(), so it keeps describing the application started last.
bool g_headless = false;
bool g_focused = true;
std::vector<std::string> g_urls;

// Accepts the text only if all of it is one number that fits the type: "12x", " 12", "+12" and an
// empty text fail, and so does "-1" for an unsigned type. `out` may already be changed when this
// returns false ("12x" leaves 12 in it), so callers must not use it then.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool parseReal(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "5s"; the finite check refuses "inf", "nan" and
    // numbers too large for a double, which strtod returns as infinity.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// The data folder is created and written to once at start, so a folder that cannot keep progress
// is said at once (with the reason), not at the first save. Empty when usable.
std::string checkDataFolder() {
    namespace fs = std::filesystem;
    fs::path dir = Paths::dataDir();
    std::error_code ec;
    // The error_code overloads are used throughout so that an unreadable path gives a reason to
    // report rather than an exception.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "it is a file, not a folder";
    fs::create_directories(dir, ec);
    // The error code is tested, not the return value: create_directories also returns false when
    // the folder is already there.
    if (ec) return "cannot create it: " + ec.message();
    // The process id keeps two games starting at once from opening or removing each other's probe
    // file.
    fs::path probe = dir / (".write-check-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) return "cannot write in it: " + std::error_code(errno, std::generic_category()).message();
    bool ok = std::fputs("ok", f) >= 0;
    // The text may sit in the stdio buffer until the file is closed, so a full disk can show up
    // only here. fclose comes first in the condition so that the file is closed even when the
    // write has failed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // Kept before the removal below, which may overwrite errno.
        int e = errno;
        fs::remove(probe, ec);
        return "cannot write in it: " + std::error_code(e, std::generic_category()).message();
    }
    fs::remove(probe, ec);
    return {};
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "(none)" : out;
}

}  // namespace

std::string AppOptions::usage() {
    return "usage: basekeep [options]\n"
           "  --headless          no window or sound device; fixed 1/60 s frames, seeded random\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds (headless: S seconds of frames)\n"
           "  --scene NAME        start with this scene instead of build.json's first\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --data-dir DIR      keep settings and saves in DIR (default: $BASEKEEP_DATA_DIR,\n"
           "                      else $XDG_DATA_HOME/basekeep, else ~/.local/share/basekeep)\n"
           "  --assets-dir DIR    read assets from DIR\n"
           "  --seed N            seed of the shared random generator\n"
           "  --width W --height H  window or frame size in pixels (1280 x 720)\n"
           "  --software          window: use the software renderer\n"
           "  --verbose           log everything (the default shows warnings, errors and a few\n"
           "                      lines a run), the sound system's messages too\n"
           "  --help              this text\n"
           "A window needs a display (DISPLAY or WAYLAND_DISPLAY); without one, use --headless or\n"
           "run under a virtual display: xvfb-run tools/play\n";
}

// A null argument becomes an empty string, so positions stay the same as in argv.
std::optional<AppOptions> AppOptions::parse(int argc, char** argv, std::string& error) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parse(args, error);
}

// Returns nothing and sets `error` at the first bad argument. When an option is repeated, the last
// value wins.
std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    // Starts at 1 because the first entry is the program name. next() also moves `i` when it takes
    // the following argument as a value.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i], value;
        bool hasInline = false;
        // Splits "--frames=10" at the first equals sign, so "--scene=a=b" gives the value "a=b".
        // Short options are not split: "-v=1" ends up as an unknown option.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        // For options without a value: "--headless=1" is an error rather than being read as true
        // or false.
        auto flag = [&](bool& target) {
            if (hasInline) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // Leaves the option's value in `value`. An inline value counts even when empty
        // ("--scene="), which is why the text options test for empty themselves. Otherwise the
        // next argument is taken whatever it looks like, so "--frames -5" reaches the range check.
        auto next = [&]() -> bool {
            if (hasInline) return true;
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        if (arg == "--headless") {
            if (!flag(o.headless)) return std::nullopt;
        } else if (arg == "--software") {
            if (!flag(o.software)) return std::nullopt;
        } else if (arg == "--verbose" || arg == "-v") {
            if (!flag(o.verbose)) return std::nullopt;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag(o.help)) return std::nullopt;
        } else if (arg == "--frames") {
            if (!next()) return std::nullopt;
            // Zero and negative counts must be stopped here, since step() reads a negative limit
            // as no limit.
            if (!parseNumber(value, o.frames) || o.frames < 1) {
                error = "--frames needs a whole number of frames, 1 or more (got \"" + value + "\")";
                return std::nullopt;
            }
        } else if (arg == "--seconds") {
            if (!next()) return std::nullopt;
            if (!parseReal(value, o.seconds) || !(o.seconds > 0)) {
                error = "--seconds needs a number of seconds above 0 (got \"" + value + "\")";
                return std::nullopt;
            }
        } else if (arg == "--scene") {
            if (!next()) return std::nullopt;
            if (value.empty()) {
                error = "--scene needs a scene name";
                return std::nullopt;
            }
            o.scene = value;
        } else if (arg == "--screenshot") {
            if (!next()) return std::nullopt;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            o.screenshot = value;
        } else if (arg == "--data-dir" || arg == "--assets-dir") {
            if (!next()) return std::nullopt;
            if (value.empty()) {
                error = arg + " needs a folder";
                return std::nullopt;
            }
            (arg == "--data-dir" ? o.dataDir : o.assetsDir) = value;
        } else if (arg == "--seed") {
            if (!next()) return std::nullopt;
            std::uint64_t seed = 0;
            if (!parseNumber(value, seed)) {
                error = "--seed needs a whole number, 0 or more (got \"" + value + "\")";
                return std::nullopt;
            }
            // Kept as an optional, so that an explicit seed of 0 differs from no seed at all.
            o.seed = seed;
        } else if (arg == "--width" || arg == "--height") {
            if (!next()) return std::nullopt;
            int n = 0;
            if (!parseNumber(value, n) || n < 1 || n > 16384) {
                error = arg + " needs a size from 1 to 16384 pixels (got \"" + value + "\")";
                return std::nullopt;
            }
            (arg == "--width" ? o.width : o.height) = n;
        } else {
            // Quotes the argument as typed, including any "=value" that was split off `arg`.
            error = "unknown option \"" + args[i] + "\"";
            return std::nullopt;
        }
    }
    return o;
}

Application::Application(AppOptions options) : opts_(std::move(options)) {}

Application::~Application() {
    // Covers an application stepped by hand and dropped early, and a failed start too, which may
    // have left devices open. One that was never started has nothing to release.
    if (started_ && !finished_) finish();
}

Application* Application::current() { return g_current; }
// Only a request: the frame under way is still completed and presented, and then step() returns
// false.
void Application::quit() { Engine::requestQuit(); }
bool Application::isHeadless() { return g_headless; }
bool Application::isFocused() { return g_focused; }
bool Application::isMobilePlatform() { return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhonePlayer; }
std::string Application::persistentDataPath() { return Paths::dataDir().string(); }
std::string Application::version() { return "1.0"; }
const std::vector<std::string>& Application::openedURLs() { return g_urls; }

RuntimePlatform Application::platform() {
    // Comes before the compile-time choice, so a headless run reports itself as such on every
    // system and isMobilePlatform() is false there.
    if (g_headless) return RuntimePlatform::Headless;
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

void Application::openURL(std::string_view url) {
    // Recorded before any check, so openedURLs() also lists refused addresses and those asked for
    // in a headless run.
    g_urls.emplace_back(url);
    // Only web pages, checked as strictly as openUrl does (scheme in any case, a host, no spaces or
    // control characters): a scene must not start programs through a file or custom scheme.
    if (const char* why = webUrlRefusal(url)) {
        Log::warning(std::string("open URL refused (") + why + "): " + urlForLog(url));
        return;
    }
    Log::info("open URL: " + urlForLog(url));
    if (g_headless) return;
    // SDL needs a terminated C string, which a string_view does not promise, hence the copy.
    if (SDL_OpenURL(std::string(url).c_str()) != 0) Log::warning(std::string("cannot open the page: ") + SDL_GetError());
}

// A missing or unparsable build.json, or one without this key, leaves the layers as they were and
// says nothing; only a key of the wrong shape is warned about.
void Application::loadSortingLayers() {
    auto text = Resources::readText("build.json");
    if (!text) return;
    // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("sortingLayers")) return;
    const auto& list = j["sortingLayers"];
    std::vector<std::string> layers;
    if (list.is_array())
        for (const auto& v : list)
            if (v.is_string()) layers.push_back(v.get<std::string>());
    // The sizes differ when an entry was not a string: ["a", 3, "b"] collects 2 names out of 3,
    // and the whole list is then refused rather than used with a gap.
    if (!list.is_array() || layers.size() != list.size()) {
        Log::warning("build.json: \"sortingLayers\" must be a list of names; using the default layer only");
        return;
    }
    SortingLayers::setLayers(std::move(layers));
}

// Sets up once; later calls only repeat the first result. Each failure sets both failed_ and
// exitCode_ and returns at once, leaving what was already opened for finish() to close.
bool Application::start() {
    if (started_) return !failed_;
    started_ = true;
    g_current = this;
    g_headless = opts_.headless;
    g_focused = true;
    // The log level and both folders are set first because the checks that follow log messages and
    // read those paths.
    if (opts_.verbose) Log::setEchoLevel(LogLevel::Info);
    if (!opts_.dataDir.empty()) Paths::setDataDir(opts_.dataDir);
    if (!opts_.assetsDir.empty()) Paths::setAssetsRoot(opts_.assetsDir);
    // Missing assets end the start, while an unusable data folder, checked next, is only reported
    // and the game goes on.
    if (std::error_code ec; !std::filesystem::is_directory(Paths::assetsRoot(), ec)) {
        Log::error("the assets folder " + Paths::assetsRoot().string() + " does not exist" +
                   (opts_.assetsDir.empty() ? "" : " (from --assets-dir)"));
        failed_ = true;
        exitCode_ = 1;
        return false;
    }
    if (std::string why = checkDataFolder(); !why.empty())
        Log::error("the data folder " + Paths::dataDir().string() + " cannot keep progress (" + why +
                   "); settings and progress will not be saved this run (choose another with --data-dir)");

    if (opts_.headless) {
        // A fixed default seed makes headless runs repeatable; a window run takes its default from
        // the clock. A seed given in the options wins in both, and seeding comes before the scene
        // is loaded.
        Random::seed(opts_.seed.value_or(1));
    } else {
        Random::seed(opts_.seed.value_or(static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count())));
        if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            Log::error(std::string("cannot start SDL: ") + SDL_GetError());
            failed_ = true;
            exitCode_ = 1;
            return false;
        }
        // Remembers that SDL's event system was started here, so that pumpEvents() may poll it and
        // finish() shuts it down only in that case.
        sdlEvents_ = true;
    }

    RenderSystem::registerTypes();
    AudioSystem::registerTypes();

    GraphicsOptions go;
    go.headless = opts_.headless;
    go.width = opts_.width;
    go.height = opts_.height;
    go.forceSoftware = opts_.software;
    graphics_ = Graphics::create(go);
    if (!graphics_) {
        failed_ = true;
        exitCode_ = 1;
        return false;
    }
    // Takes the size the device reports, which need not be the one asked for.
    Screen::setSize(graphics_->width(), graphics_->height());
    if (!opts_.headless) {
        float ddpi = 0;
        SDL_DisplayMode mode{};
        // Each query is used only when SDL reports success (0); otherwise Screen keeps the value
        // it had.
        if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0) Screen::setDpi(ddpi);
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0) Screen::setRefreshRate(mode.refresh_rate);
    }
    Log::notice("Basekeep " + version() + " starting; graphics: " + std::string(opts_.headless ? "headless " : "window ") +
                graphics_->rendererName() + " " + std::to_string(graphics_->width()) + "x" +
                std::to_string(graphics_->height()));
    if (!opts_.headless) AudioDevice::instance().open();  // no device: muted, and the game goes on

    // Clears input state left by an earlier application in the same process before the hook is
    // added.
    Input::reset();
    Input::setMousePresent(!opts_.headless);
    Input::install();
    AudioSystem::install();
    RenderSystem::install();
    // The UI routes the pointer from the input state of the same frame, so its hook must come
    // after the input's: register (or re-register) it now.
    registerUiTypes();
    UiSystem::uninstall();
    UiSystem::install();

    if (!BuildSettings::reload()) {  // logged, naming the assets folder
        failed_ = true;
        exitCode_ = 1;
        return false;
    }
    // Done before the scene is loaded, so its objects come up with the layer order already in
    // place.
    loadSortingLayers();
    // A scene from the options replaces the default but still has to pass the build list check
    // below.
    std::string scene = opts_.scene.empty() ? BuildSettings::first() : opts_.scene;
    if (scene.empty()) {
        Log::error("no scene to start: build.json names no first scene and --scene was not given");
        failed_ = true;
        exitCode_ = 1;
        return false;
    }
    if (!BuildSettings::contains(scene)) {
        Log::error("no scene \"" + scene + "\" in build.json; the scenes are: " + joined(BuildSettings::scenes()));
        failed_ = true;
        exitCode_ = 1;
        return false;
    }
    if (!SceneManager::loadSceneNow(scene)) {  // the reason is logged, naming the file
        failed_ = true;
        exitCode_ = 1;
        return false;
    }
    // The frame clock starts after loading, so the first frame's time does not include the time
    // the scene took to load.
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

// Empties SDL's queue into the input system. step() calls it before the engine frame, so that
// frame already sees these events. Without SDL events, as in a headless run, it does nothing.
void Application::pumpEvents() {
    if (!sdlEvents_) return;
    SDL_Event e;
    int winW = 0, winH = 0;
    while (SDL_PollEvent(&e)) {
        // Text input gets every event first, including the kinds the switch below ignores.
        TextInput::feedSdlEvent(&e);
        // On a 1280 x 720 window with 2560 x 1440 pixels the scale is 2: the point (100, 0) at the
        // top becomes (200, 1439). The window size is captured by reference and filled in just
        // below, before any call; while it is unknown the scale stays 1.
        auto toScreen = [&](float x, float y) {
            // Window coordinates (top-left origin, window units) -> screen pixels, bottom-left origin.
            float sx = 1, sy = 1;
            if (winW > 0 && winH > 0) {
                sx = static_cast<float>(graphics_->width()) / winW;
                sy = static_cast<float>(graphics_->height()) / winH;
            }
            return Vec2{x * sx, static_cast<float>(graphics_->height()) - 1 - y * sy};
        };
        // Asked for again at each event, so a mouse event that follows a resize in the same queue
        // is scaled by the window's present size.
        SDL_Window* w = SDL_GetWindowFromID(graphics_->windowId());
        if (w) SDL_GetWindowSize(w, &winW, &winH);
        switch (e.type) {
            // Only marks the end: the rest of the queue is still handled, and step() runs and
            // presents one last frame.
            case SDL_QUIT: quitting_ = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    // The device must refresh first, because Screen copies its new size.
                    graphics_->refreshSize();
                    Screen::setSize(graphics_->width(), graphics_->height());
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !g_focused) {
                    // The flag is tested and changed together, so objects hear of a change once
                    // even if SDL repeats the event.
                    g_focused = true;
                    Engine::sendApplicationFocus(true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && g_focused) {
                    // The flag changes and input is told before the objects are, so a focus
                    // handler that asks isFocused() gets the new answer.
                    g_focused = false;
                    Input::injectFocusLost();
                    Engine::sendApplicationFocus(false);
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    quitting_ = true;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Repeats from a held key are dropped, so one press and one release go through.
                if (!e.key.repeat) Input::injectKey(keyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                // SDL can also make mouse events out of touches. They are skipped here and in the
                // button and wheel cases, or one finger would act as both a touch and a mouse.
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    Vec2 p = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    Input::injectMouseMove(p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID) {
                    // SDL numbers left, middle and right 1, 2 and 3, while the input system gets 0
                    // for left, 1 for right and 2 for middle. Further buttons move down by one:
                    // SDL's 4 becomes 3.
                    int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2 : e.button.button - 1;
                    Vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    Input::injectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
                }
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                    float dy = e.wheel.preciseY, dx = e.wheel.preciseX;
                    // With flipped ("natural") scrolling SDL reports reversed amounts; turning
                    // them back gives the game one sign convention.
                    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                        dx = -dx;
                        dy = -dy;
                    }
                    Input::injectScroll(dx, dy);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Input::setTouchSupported(true);
                // Finger positions run from 0 to 1 across the window, so they are scaled by the
                // pixel size directly, without toScreen. On a height of 720, y 0.25 becomes 719 -
                // 180 = 539 from the bottom.
                float x = e.tfinger.x * graphics_->width();
                float y = static_cast<float>(graphics_->height()) - 1 - e.tfinger.y * graphics_->height();
                // Finger ids are 64-bit in SDL; the low bits are unique among current fingers.
                auto id = static_cast<std::int32_t>(e.tfinger.fingerId & 0x7FFFFFFF) + 1;
                if (e.type == SDL_FINGERDOWN) Input::injectTouchDown(id, x, y);
                else if (e.type == SDL_FINGERMOTION) Input::injectTouchMove(id, x, y);
                else Input::injectTouchUp(id);
                break;
            }
            default: break;
        }
    }
}

// Returns whether to go on. The frame that meets a limit or a quit request is completed and
// presented before false comes back; without a successful start, or after finish(), no frame is
// run.
bool Application::step() {
    if (!started_ || failed_ || finished_) return false;
    double dt = kHeadlessFrame;
    if (!opts_.headless) {
        pumpEvents();
        std::uint64_t now = SDL_GetPerformanceCounter();
        // Measured from the start of one frame to the start of the next, so it includes the sleep
        // at the end of the previous step.
        dt = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
        lastCounter_ = now;
    }
    Engine::runFrame(static_cast<float>(dt));
    ++frames_;
    elapsed_ += dt;

    // The count already includes this frame, so a limit of 1 stops after one.
    bool last = quitting_ || Engine::quitRequested() || (opts_.frames >= 0 && frames_ >= opts_.frames);
    if (opts_.seconds >= 0) {
        // Counting frames avoids the rounding error of summed times: 0.5 s gives 30 frames, and
        // 0.001 s rounds to 0 and is raised to 1. A window run compares real elapsed time instead.
        if (opts_.headless) last = last || frames_ >= std::max<std::int64_t>(1, std::llround(opts_.seconds / kHeadlessFrame));
        else last = last || elapsed_ >= opts_.seconds;
    }
    // The capture has to be requested before the present that carries it out, and its result can
    // be read only afterwards. This is why `last` is worked out before presenting.
    if (last && !opts_.screenshot.empty()) graphics_->captureOnPresent(opts_.screenshot);
    graphics_->present();
    if (last && !opts_.screenshot.empty() && !graphics_->lastCaptureSaved()) exitCode_ = 1;  // logged by the capture

    // Holds a window run to the target rate, or 60 when none is set, by sleeping off the rest of
    // the frame: at 60, a frame that took 10 ms sleeps about 6.7 ms. A slower frame does not wait,
    // nor does the last one.
    if (!opts_.headless && !last) {
        int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
        double frameTime = 1.0 / fps;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastCounter_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
        if (spent < frameTime) std::this_thread::sleep_for(std::chrono::duration<double>(frameTime - spent));
    }
    return !last;
}

// May be called more than once: later calls only return the exit code.
int Application::finish() {
    if (finished_) return exitCode_;
    finished_ = true;
    // Objects are told of the quit before the settings are saved, so values they change in their
    // handlers are still written. After a failed start they are not told.
    if (started_ && !failed_) Engine::sendApplicationQuit();
    if (started_) {
        // A false result alone is not taken as a failure; the store must also still hold unsaved
        // changes.
        if (!SettingsStore::get().saveIfDirty() && SettingsStore::get().dirty()) {
            Log::error("the settings and progress could not be saved on quit; this run's progress is lost");
            // An earlier failure code is kept.
            if (exitCode_ == 0) exitCode_ = 1;
        }
        Engine::reset();  // every object goes while the devices they use still exist
    }
    // This part also runs after a failed start, when some of these were never installed or opened,
    // so each call here must accept that.
    RenderSystem::uninstall();
    AudioSystem::uninstall();
    Input::uninstall();
    AudioDevice::instance().close();
    // Released after the objects and hooks that draw with it, and before SDL's event system is
    // shut down.
    graphics_.reset();
    if (sdlEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    sdlEvents_ = false;
    if (g_current == this) g_current = nullptr;
    return exitCode_;
}

int Application::run() {
    if (start()) {
        while (step()) {
        }
    }
    // Also reached when start() fails, so whatever was opened is closed and the failure code is
    // returned.
    return finish();
}

}  // namespace eng
