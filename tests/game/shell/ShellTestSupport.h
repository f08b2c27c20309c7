#pragma once
// A fresh engine, settings store and localisation per test, with the real assets unless a test
// points them elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/AssetBundle.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/services/LocalizationService.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/shell/SceneLoadManager.h"
#include "game/shell/StudioManager.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/ScopedAssetsRoot.h"
#include "tests/support/TestSupport.h"

namespace shelltest {

inline void installOnce() {
    basekeep_test::installOnce("shell", [] {
        basekeep_test::installInputAndUi();
        eng::registerFxTypes();
        eng::AudioSystem::registerTypes();
        eng::AudioSystem::install();
        registerGameTypes();
    });
}

// A working folder whose AssetBundles/ holds an empty manifest, so "Boot" goes on to "init" offline
// (the bundle manager reads the local folder when there is no graphics device).
inline const std::filesystem::path& emptyBundleFolder() {
    static std::filesystem::path dir = [] {
        std::filesystem::path d = basekeep_test::makeTempDir("shell_bundles");
        const char* platform = "StandaloneLinux64";
        std::string manifest = R"({"formatVersion": 1, "bundles": []})", error;
        eng::writeBundle(d / "AssetBundles" / platform / platform, {},
                         {{"AssetBundleManifest", {manifest.begin(), manifest.end()}}}, error);
        return d;
    }();
    return dir;
}

class ShellTest : public basekeep_test::EngineTest {
protected:
    void SetUp() override {
        installOnce();
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(emptyBundleFolder());
        resetAll();
        useFreshSettings("shell");
        eng::SaveFile::resetForTests(dataDir_);
        eng::LocalizationService::reload();
        eng::Screen::setSize(1280, 720);
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd_);
        resetAll();
        releaseSettings();
        eng::SaveFile::resetForTests({});
        eng::LocalizationService::reload();
    }
    static void resetAll() {
        basekeep_test::resetEngine();
        SceneLoadManager::resetForTests();
    }
    // A new process on the same data folder: what is in memory is dropped, the files stay.
    static void restartStores() {
        eng::SettingsStore::reload();
        eng::SaveFile::reload();
        eng::LocalizationService::reload();
    }
    static eng::GameObject* find(const std::string& name) { return eng::GameObject::find(name); }

    std::filesystem::path oldCwd_;
};

}  // namespace shelltest
