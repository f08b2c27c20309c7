#pragma once
// The game's process-wide state between tests, and the battle scene "Game" as the tests load it and
// start its first level.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/musicScript.h"
#include "game/screens/PanelStartMenu.h"
#include "game/screens/PanelTutorial.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace basekeep_test {

// The game's process-wide objects gone: the next use makes them afresh, as in a new process.
inline void resetGameState() {
    GameManager::destroyInstanceForTests();
    GameData::destroyInstanceForTests();
    musicScript::instance = nullptr;
}

// What the battle scenes need, once per process: input, the UI, the sound system and every game type.
inline void installForGameScenes() {
    installOnce("game scenes", [] {
        installInputAndUi();
        eng::AudioSystem::install();
        registerGameTypes();
    });
}

// The same, and the drawing, sound, 2D physics and effect components, for tests that build the
// battle scene's objects with their renderers and bodies.
inline void installForDrawnGameScenes() {
    installForGameScenes();
    eng::RenderSystem::registerTypes();
    eng::AudioSystem::registerTypes();
    eng::registerPhysics2DTypes();
    eng::registerFxTypes();
}

// A fresh engine on a 1280 x 720 screen, an empty log, fresh game state and an empty settings store
// in a new folder named after `name`.
inline void freshGame(const std::string& name) {
    eng::Engine::reset();
    eng::Log::clear();
    eng::Screen::setSize(1280, 720);
    resetGameState();
    eng::SettingsStore::resetForTests(makeTempDir(name));
}

// The level set up as the fader does before it loads the scene, then "Game" loaded at once.
inline eng::LoadResult loadGameScene() {
    GameData::getInstance().init();
    return eng::SceneManager::loadSceneNow("Game");
}

// The player answers the start overlay: start over (level 0), confirm, then play on past the
// tutorial's pages; a frame of `frameTime` after each answer.
inline void startLevelZero(float frameTime) {
    auto* menu = eng::findObjectOfType<PanelStartMenu>();
    ASSERT_NE(menu, nullptr);
    menu->OnClick(eng::GameObject::find("btnStart"));
    menu->OnClick(eng::GameObject::find("btnYes"));
    eng::Engine::runFrames(1, frameTime);
    if (auto* tutorial = eng::findObjectOfType<PanelTutorial>()) {
        for (int page = 0; page < 4 && eng::Time::timeScale() == 0; ++page) {
            if (eng::GameObject* play = eng::GameObject::find("btnPlay")) tutorial->OnClick(play);
            else if (eng::GameObject* next = eng::GameObject::find("btnNext")) tutorial->OnClick(next);
            eng::Engine::runFrames(1, frameTime);
        }
    }
}

}  // namespace basekeep_test
