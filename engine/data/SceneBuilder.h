#pragma once
// Builds scene and prefab data into detached objects (engine/data's own use; see README.md for the
// format). Nothing is activated here: the caller attaches the result, or throws it away on error.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/SceneManager.h"

namespace eng {

struct SceneData;
class GameObject;

// What one load may build. Data past a limit fails to load with the file and the JSON path named
// (deep or fanned-out data would otherwise exhaust the stack or the memory). Deep JSON inside a
// value needs no limit of its own: nothing walks a value deeper than its field's type.
struct SceneLimits {
    static constexpr int maxDepth = 256;                   // objects nested in objects, prefabs included
    static constexpr std::size_t maxObjects = 100000;      // objects one scene or prefab load creates
    static constexpr std::size_t maxPrefabPlacements = 10000;  // prefab placements one load expands
};

struct BuiltScene {
    std::unique_ptr<SceneData> scene;  // detached (not loaded); its roots are the scene's objects
    std::optional<float> fixedDeltaTime;
};

// Scene text -> detached scene. On error returns nothing and fills `error`; nothing is left behind.
std::optional<BuiltScene> buildScene(std::string_view json, const std::string& sceneName, const std::string& file,
                                     std::string& error);
// Prefab text -> one detached root object (in a detached holder scene that the caller discards
// after attaching the root). Null on error.
GameObject* buildPrefab(std::string_view json, const std::string& file, std::unique_ptr<SceneData>& holder,
                        std::string& error);
// Frees a detached scene's objects without callbacks.
void discardScene(SceneData& scene);

}  // namespace eng
