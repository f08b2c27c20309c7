#pragma once
// Scenes: JSON files under assets/scenes/<Name>.json (format: engine/data/README.md), listed in
// assets/build.json. Loading builds every object detached, resolves references, and only then
// replaces the old scene, so a scene with an error never half-loads: the error is logged (naming
// the file and the JSON path) and the old scene stays.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/AsyncOperation.h"

namespace eng {

class GameObject;
class Transform;

// assets/build.json: {"scenes": ["MainMenu", ...], "first": "MainMenu"}. Read on first use.
class BuildSettings {
public:
    static const std::vector<std::string>& scenes();
    static const std::string& first();
    static bool contains(std::string_view scene);
    static int indexOf(std::string_view scene);  // -1 when absent
    // Re-reads build.json (after the assets root changed); false (logged) when missing or malformed.
    static bool reload();
    // For tests: replaces the list (until the next reload).
    static void set(std::vector<std::string> scenes, std::string first);
};

// The result of building scene or prefab data.
struct LoadResult {
    bool ok = false;
    std::string error;  // "<file>: <json path>: <what>"
    explicit operator bool() const { return ok; }
};

// A scene load in progress. progress(): 0 when requested, 0.9 once built (waiting for activation),
// 1 when done. With allowSceneActivation false it stays at 0.9 until allowed.
class SceneLoadOperation : public AsyncOperation {
public:
    const std::string& sceneName() const { return scene_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    bool allowSceneActivation = true;

private:
    friend struct SceneLoading;
    std::string scene_;
    std::string error_;
};

class SceneManager {
public:
    // Takes effect in the frame's scene-load stage: the built scene replaces the loaded one (the
    // old scene's objects are destroyed, persistent ones survive), then the new one is activated.
    // False (logged) when the scene is not in the build list. A later request in the same frame wins.
    static bool loadScene(std::string_view name);
    static bool loadScene(int buildIndex);
    // Reads and builds in the scene-load stage of the frame it is requested in, activates in a
    // later frame's stage, then completes (isDone, progress 1). Never null; a failure completes
    // with failed() and error().
    static std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);

    // Loads at once, outside the frame stages (app start-up, tests). The build list is checked.
    static LoadResult loadSceneNow(std::string_view name);
    // Builds a scene from JSON text and makes it the loaded scene at once (tests, tools).
    // `file` names the source in error messages.
    static LoadResult loadSceneFromJson(std::string_view json, std::string sceneName = "Test",
                                        std::string file = "<memory>");

    // Places a prefab file (relative to assets/, e.g. "prefabs/enemy.json") in the active scene,
    // optionally under a parent, and activates it. Null (logged) on error.
    static GameObject* instantiatePrefab(std::string_view path, Transform* parent = nullptr);
    static GameObject* instantiatePrefabFromJson(std::string_view json, Transform* parent = nullptr,
                                                 std::string file = "<memory>", LoadResult* result = nullptr);

    // The active scene's root objects, inactive ones included, in order.
    static std::vector<GameObject*> rootObjects();
    static const std::string& activeSceneName();
    static int activeSceneBuildIndex();
    static std::size_t sceneCount();  // loaded scenes (the persistent set is not counted)
    static bool loadPending();        // a load was requested and has not been activated yet
};

}  // namespace eng
