#pragma once
// The game's application, headless on the real scenes, driven frame by frame with touches on named
// controls; and what the whole-game scenarios do around it: a second process of the same test on
// the same data folder, pictures checked for more than a cleared screen, a level played by hiring.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/app/Application.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/services/SaveFile.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/shared/SharedRegistry.h"
#include "tests/support/EngineTestSupport.h"

namespace basekeep_test {

// Every component type the game's scenes name, as the program registers them.
inline void registerAllGameTypes() {
    eng::registerPhysics2DTypes();
    eng::registerPhysics3DComponents();
    eng::registerFxTypes();
    registerSharedTypes();
    registerGameTypes();
}

struct AppRunOptions {
    std::filesystem::path dataDir{};
    std::string scene{};             // empty: the build's first scene
    int width = 640, height = 360;   // pixel-bound in the software renderer: small unless asked
    int frameLimit = 600;            // how long until() and scene() wait unless told
    bool waitForNetwork = false;     // after each frame, wait up to 1 ms for the HTTP client
    int untilSleepMs = 0;            // until() also sleeps this long after each frame (other threads)
    bool guideSeen = false;          // the guide's intro and reward talks count as seen
    const char* picturesEnv = nullptr;     // names a folder that keeps a copy of every picture
    std::function<void()> beforeStart{};  // after the types are registered, before the application
};

class AppRun {
public:
    explicit AppRun(AppRunOptions options) : options_(std::move(options)) {
        registerAllGameTypes();
        if (options_.beforeStart) options_.beforeStart();
        eng::AppOptions o;
        o.headless = true;
        o.scene = options_.scene;
        o.dataDir = options_.dataDir;
        o.width = options_.width;
        o.height = options_.height;
        app_ = std::make_unique<eng::Application>(o);
        started = app_->start();
        if (options_.guideSeen) {
            // A player who has seen the guide's intro and reward talks: no dialogue covers the screens.
            eng::SaveFile::get().setBool("TUTQuillet", true);
            eng::SaveFile::get().setBool("TUTNhanThuong", true);
        }
    }
    ~AppRun() { finish(); }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    // Quits as the program does (once; later calls give the same code).
    int finish() { return app_ ? app_->finish() : 0; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app_->step();
            if (options_.waitForNetwork) eng::HttpClient::wait(1);
        }
    }
    // Frames until `done` holds (false after `limit` frames; -1: the run's own limit).
    bool until(const std::function<bool()>& done, int limit = -1) {
        if (limit < 0) limit = options_.frameLimit;
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
            if (options_.untilSleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.untilSleepMs));
        }
        return done();
    }
    bool scene(const char* name) { return until([&] { return eng::SceneManager::activeSceneName() == name; }); }

    static eng::GameObject* find(const std::string& name) { return eng::GameObject::find(name); }
    // A finger down and up on the middle of a control (a frame each, as a quick tap is).
    bool tap(const std::string& name) {
        eng::GameObject* g = find(name);
        if (!g) {
            ADD_FAILURE() << "no control named " << name << " in " << eng::SceneManager::activeSceneName();
            return false;
        }
        return tap(*g);
    }
    bool tap(eng::GameObject& g) {
        eng::Vec2 at = screenCentre(g);
        eng::Input::injectTouchDown(1, at.x, at.y);
        frames(1);
        eng::Input::injectTouchUp(1);
        frames(1);
        return true;
    }
    // The next frame, kept as a PNG.
    void picture(const std::filesystem::path& file) {
        eng::Graphics::current()->captureOnPresent(file);
        frames(1);
        if (const char* keep = options_.picturesEnv ? std::getenv(options_.picturesEnv) : nullptr)
            std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The first text at or below `path`, inactive ones included.
    static std::string textOf(const std::string& path) {
        eng::GameObject* g = find(path);
        eng::Text* t = g ? g->getComponentInChildren<eng::Text>(true) : nullptr;
        return t ? t->text : std::string("(no text at ") + path + ")";
    }

    bool started = false;

private:
    AppRunOptions options_;
    std::unique_ptr<eng::Application> app_;
};

// A picture taken by a run: readable, of the size asked (0: any), with more colours than a cleared
// screen has.
inline void expectPicture(const std::filesystem::path& file, std::size_t moreColoursThan, int width = 0, int height = 0) {
    auto img = eng::Image::load(file);
    ASSERT_TRUE(img) << file;
    if (width) {
        EXPECT_EQ(img->width, width) << file;
    }
    if (height) {
        EXPECT_EQ(img->height, height) << file;
    }
    EXPECT_GT(img->distinctColours(), moreColoursThan) << file << " shows more than a cleared screen";
}

// Starts this test executable again, with `env` set to `value` and the tests of `filter`, and
// expects it to pass its one test. Its output goes to `log` and is returned.
inline std::string runAgainInAnotherProcess(const char* env, const std::string& value, const std::string& filter,
                                            const std::filesystem::path& log) {
    std::string cmd = std::string(env) + "='" + value + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                      "' --gtest_filter=" + filter + " > '" + log.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::stringstream out;
    out << std::ifstream(log).rdbuf();
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out.str();
    EXPECT_NE(out.str().find("[  PASSED  ] 1 test"), std::string::npos) << out.str();
    return out.str();
}

// Hires through the icons until the enemy base falls: a pistolman when one can be had, else a
// blademan (the two kinds open at the first level). False when the level is lost or the frames
// run out.
inline bool playUntilWon(AppRun& run, int frameLimit) {
    GameData& d = GameData::getInstance();
    for (int f = 0; f < frameLimit; f += 3) {
        if (d.isWin) return true;
        if (d.isFail) return false;
        for (const char* icon : {"h2", "h1"}) {
            eng::GameObject* g = AppRun::find(icon);
            auto* mask = g ? g->transform().find("iconmask") : nullptr;
            auto* cover = mask ? mask->gameObject().getComponent<eng::UIImage>() : nullptr;
            std::int32_t price = std::string(icon) == "h2" ? 40 : 20;
            if (cover && cover->fillAmount() == 0 && d.coin >= price && d.nPeople < d.people) {
                run.tap(*g);
                break;
            }
        }
        run.frames(1);
    }
    return d.isWin;
}

}  // namespace basekeep_test
