#pragma once
// Builds scene and prefab data into detached objects (engine/data's own use; see README.md for the
// format). Nothing is activated here: the caller attaches the result, or throws it away on error.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/SceneManager.h"

namespace eng {

struct SceneData;
class GameObject;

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
