// Scene and prefab data with every game component type registered: any text either builds or fails
// with an error naming the file, and leaves nothing behind (the detached objects are freed).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/EngineInternal.h"  // SceneData, freed with the holder
#include "engine/data/SceneBuilder.h"
#include "engine/data/SceneManager.h"
#include "game/GameRegistry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setEcho(false);
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);  // prefab placements reach the real prefabs
    registerGameTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks a scene or a prefab; the rest is the file.
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    if (data[0] & 1) {
        auto built = eng::buildScene(text, "Fuzz", "scenes/Fuzz.json", error);
        if (built) {
            eng::discardScene(*built->scene);
        } else if (error.rfind("scenes/", 0) != 0 && error.rfind("prefabs/", 0) != 0) {
            std::abort();  // every error names its file
        }
    } else {
        std::unique_ptr<eng::SceneData> holder;
        eng::GameObject* root = eng::buildPrefab(text, "prefabs/fuzz.json", holder, error);
        if (!root && error.empty()) std::abort();
        if (holder) eng::discardScene(*holder);
    }
    eng::Log::clear();
    return 0;
}
