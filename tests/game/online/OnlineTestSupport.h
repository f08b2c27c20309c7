#pragma once
// Small online scenes for the tests: a fresh engine and settings store per test, the popup
// manager with its four windows made in code (or from the real prefab), and frame helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/online/popup/PopupManager.h"
#include "tests/support/TestSupport.h"

namespace onlinetest {

inline void installOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::Input::install();
    eng::registerUiTypes();
    registerGameTypes();
}

// Sets an environment variable for one scope (and puts the old value back).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

class OnlineTest : public testing::Test {
protected:
    void SetUp() override {
        installOnce();
        resetAll();
        dataDir_ = basekeep_test::makeTempDir("online");
        eng::SettingsStore::resetForTests(dataDir_);
        eng::Screen::setSize(1280, 720);
    }
    void TearDown() override {
        resetAll();
        eng::SettingsStore::resetForTests({});
    }
    static void resetAll() {
        eng::Engine::reset();
        eng::Input::reset();
        eng::Screen::reset();
        eng::Log::clear();
        eng::Time::setTimeScale(1);
    }

    static eng::GameObject& ui(const std::string& name, eng::GameObject* parent = nullptr) {
        return eng::createUiObject(name, parent ? &parent->transform() : nullptr);
    }
    static eng::Text& label(const std::string& name, eng::GameObject* parent) {
        return *ui(name, parent).addComponent<eng::Text>();
    }

    // A manager with four windows (each with its three texts) on a canvas.
    PopupManager& popupManager() {
        eng::GameObject& root = ui("PopupCanvas");
        root.addComponent<eng::Canvas>();
        root.setActive(false);
        auto* m = root.addComponent<PopupManager>();
        for (int k = 1; k <= 4; ++k) {
            eng::GameObject& w = ui("Popup" + std::to_string(k), &root);
            auto* p = w.addComponent<Popup>();
            p->title = &label("Title", &w);
            p->content = &label("Content", &w);
            p->btnLabal = &label("Label", &w);
            w.setActive(false);
            m->popups.push_back(p);
        }
        root.setActive(true);
        return *m;
    }
    static Popup& window(PopupManager& m, int kind) { return *m.popups[static_cast<std::size_t>(kind - 1)]; }
    static bool open(PopupManager& m, int kind) { return window(m, kind).gameObject().activeSelf(); }

    static void frames(int n, float dt = 0.1f) { eng::Engine::runFrames(n, dt); }

    std::filesystem::path dataDir_;
};

}  // namespace onlinetest
