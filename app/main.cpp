// The Basekeep executable: the engine's application with the game's component types.
#include <cstdio>
#include <string>

#include "engine/app/Application.h"
#include "engine/base/Paths.h"
#include "engine/fx/FxTypes.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "game/GameRegistry.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = eng::AppOptions::parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "basekeep: %s\n%s", error.c_str(), eng::AppOptions::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(eng::AppOptions::usage().c_str(), stdout);
        return 0;
    }
    if (argc > 0) eng::Paths::setExecutable(argv[0]);
    // The engine areas' components (render and audio register themselves in the Application).
    eng::registerPhysics2DTypes();
    eng::registerPhysics3DComponents();
    eng::registerFxTypes();
    registerGameTypes();
    eng::Application app(*options);
    return app.run();
}
