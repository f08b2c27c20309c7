#pragma once
// Small battle scenes for the tests: a fresh engine, process-wide game state and settings store per
// test, the "music" object, stand-in unit templates that count "startMove", and frame helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Leaderboard.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/battle/BattleRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/musicScript.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/ScopedAssetsRoot.h"
#include "tests/support/TestSupport.h"

namespace battletest {

// A template unit that only notes the messages it gets (copies inherit the counts they had).
class StandInUnit : public eng::Component {
public:
    std::int32_t startMoves = 0;
    std::int32_t startedWhenMoved = -1;  // 1 when "startMove" came after start, 0 before
    std::vector<std::int32_t> hurts;

    static void describe(eng::TypeBuilder<StandInUnit>& t) {
        t.field("startMoves", &StandInUnit::startMoves);
        t.handler("startMove", &StandInUnit::startMove).handler("hurt", &StandInUnit::hurt);
    }
    void startMove() {
        ++startMoves;
        startedWhenMoved = started() ? 1 : 0;
    }
    void hurt(std::int32_t d) { hurts.push_back(d); }
};

// Counts the named messages a panel gets.
class PanelProbe : public eng::Component {
public:
    int refreshes = 0;
    int winsSeen = 0;  // refreshes that saw GameData.isWin
    std::int32_t levelPassedSeen = -1;
    int gameWins = 0, gameFails = 0, winds = 0;

    static void describe(eng::TypeBuilder<PanelProbe>& t) {
        t.handler("refreshView", &PanelProbe::refreshView)
            .handler("gameWin", &PanelProbe::gameWin)
            .handler("gameFailed", &PanelProbe::gameFailed)
            .handler("startMove", &PanelProbe::startMove);
    }
    void refreshView() {
        ++refreshes;
        if (GameData::getInstance().isWin) ++winsSeen;
        levelPassedSeen = GameData::getInstance().levelPassed;
    }
    void gameWin() { ++gameWins; }
    void gameFailed() { ++gameFails; }
    void startMove() { ++winds; }
};

using basekeep_test::ScopedAssetsRoot;

inline void installOnce() {
    basekeep_test::installOnce("battle", [] {
        basekeep_test::installInputAndUi();
        eng::AudioSystem::install();
        registerBattleTypes();
        eng::registerComponent<StandInUnit>("StandInUnit");
        eng::registerComponent<PanelProbe>("PanelProbe");
    });
}

class BattleTest : public basekeep_test::EngineTest {
protected:
    void SetUp() override {
        installOnce();
        resetAll();
        useFreshSettings("battle");
    }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        basekeep_test::resetEngine();
        basekeep_test::resetGameState();
    }

    // The persistent audio object, as scenes bring it.
    static eng::GameObject& makeMusic() {
        eng::GameObject& m = eng::GameObject::create("music");
        m.addComponent<musicScript>();
        return m;
    }

    // A stand-in template named `name` (inactive templates are not found by name, so it is active).
    static eng::GameObject& makeTemplate(const std::string& name, eng::Vec3 at = {50, 0, 0}) {
        eng::GameObject& t = eng::GameObject::create(name);
        t.transform().setPosition(at);
        t.addComponent<StandInUnit>();
        return t;
    }

    // Whole seconds of game time, in frames of 0.02 s (one fixed step each).
    static void seconds(float s) { eng::Engine::runSeconds(s, 0.02f); }

    static std::size_t countTagged(const std::string& tag) { return eng::GameObject::findGameObjectsWithTag(tag).size(); }
};

}  // namespace battletest
