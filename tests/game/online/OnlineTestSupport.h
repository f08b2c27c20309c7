#pragma once
// Small online scenes for the tests: a fresh engine and settings store per test, the popup
// manager with its four windows made in code (or from the real prefab), and frame helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/online/popup/PopupManager.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace onlinetest {

inline void installOnce() {
    basekeep_test::installOnce("online", [] {
        basekeep_test::installInputAndUi();
        registerGameTypes();
    });
}

using basekeep_test::ScopedEnv;

class OnlineTest : public basekeep_test::EngineTest {
protected:
    void SetUp() override {
        installOnce();
        resetAll();
        useFreshSettings("online");
        eng::Screen::setSize(1280, 720);
    }
    void TearDown() override {
        resetAll();
        releaseSettings();
    }
    static void resetAll() { basekeep_test::resetEngine(); }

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
};

}  // namespace onlinetest
