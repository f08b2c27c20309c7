#pragma once
// What the benchmarks that run the game's scenes start from: a data folder of the process's own,
// and, once per process, the log quiet, the source assets and every component type the scenes
// name (as the program registers them).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/fx/FxTypes.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "game/GameRegistry.h"
#include "game/shared/SharedRegistry.h"

namespace bench {

// "basekeep-bench-<name>-<pid>" under the temporary folder, made if missing.
inline std::filesystem::path processDataDir(const std::string& name) {
    std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("basekeep-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

inline void prepareGame() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::Log::setEcho(false);
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    eng::registerPhysics2DTypes();
    eng::registerPhysics3DComponents();
    eng::registerFxTypes();
    registerSharedTypes();
    registerGameTypes();
}

}  // namespace bench
