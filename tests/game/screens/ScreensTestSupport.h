#pragma once
// Small screen scenes for the tests: a fresh engine, game state and settings store per test, a
// canvas with elements made in code, probes that count the named messages a screen sends, and
// frame helpers (a "step" is one frame of 0.02 s, which is exactly one physics step).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/Localization.h"
#include "game/battle/musicScript.h"
#include "game/screens/PanelFade.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/ScopedAssetsRoot.h"
#include "tests/support/TestSupport.h"

namespace screenstest {

// Counts the named messages its object gets.
class Probe : public eng::Component {
public:
    // Messages without an argument are counted; those with one keep their arguments in order of
    // arrival, so an empty list means that the message never came.
    int refreshViews = 0, startMoves = 0, gameWins = 0, peopleLimits = 0, showLevels = 0, refreshes = 0;
    std::vector<std::int32_t> notUnlocked, hurts;
    std::vector<std::int32_t> returnTitles;

    // Binds message names to methods. The strings must match what the screens send, including
    // case. The method for "notUnlocked" has a longer name because the list already uses the short
    // one.
    static void describe(eng::TypeBuilder<Probe>& t) {
        t.handler("refreshView", &Probe::refreshView)
            .handler("startMove", &Probe::startMove)
            .handler("gameWin", &Probe::gameWin)
            .handler("PeopleReachLimit", &Probe::peopleLimit)
            .handler("notUnlocked", &Probe::notUnlockedWith)
            .handler("showLevel", &Probe::showLevel)
            .handler("refresh", &Probe::refresh)
            .handler("hurt", &Probe::hurt)
            .handler("returnTitle", &Probe::returnTitle);
    }
    void refreshView() { ++refreshViews; }
    void startMove() { ++startMoves; }
    void gameWin() { ++gameWins; }
    void peopleLimit() { ++peopleLimits; }
    void notUnlockedWith(std::int32_t level) { notUnlocked.push_back(level); }
    void showLevel() { ++showLevels; }
    void refresh() { ++refreshes; }
    void hurt(std::int32_t d) { hurts.push_back(d); }
    void returnTitle(std::int32_t code) { returnTitles.push_back(code); }
};

inline void installOnce() {
    basekeep_test::installOnce("screens", [] {
        basekeep_test::installInputAndUi();
        eng::AudioSystem::registerTypes();
        eng::AudioSystem::install();
        registerGameTypes();
        eng::registerComponent<Probe>("ScreensProbe");
    });
}

using basekeep_test::ScopedAssetsRoot;

class ScreensTest : public basekeep_test::EngineTest {
protected:
    void SetUp() override {
        installOnce();
        resetAll();
        useFreshSettings("screens");
        eng::Screen::setSize(1280, 720);
        eng::Time::setFixedDeltaTime(0.02f);
    }
    void TearDown() override {
        resetAll();
        releaseSettings();
    }

    static void resetAll() {
        basekeep_test::resetEngine();
        basekeep_test::resetGameState();
        PanelFade::returnType = -100;
    }

    // The process-wide state as a fresh process has it after the stored settings were read.
    static GameData& data() {
        // Called for its side effect: it brings the stored settings into GameData. A test that
        // wants a stored value seen has to write it before calling data().
        GameManager::getInstance();
        return GameData::getInstance();
    }

    // A language table without texts: every label shows its key.
    static void keysAsTexts() { eng::GameObject::create("Localization").addComponent<Localization>(); }

    static Probe& probe(const std::string& name) { return *object(name).addComponent<Probe>(); }

    // n frames of one physics step each.
    static void steps(int n) {
        for (int i = 0; i < n; ++i) eng::Engine::runFrame(0.02f);
    }
    static std::int32_t storedInt(const char* key, std::int32_t fallback = -12345) {
        return eng::SettingsStore::get().getInt(key, fallback);
    }
};

}  // namespace screenstest
