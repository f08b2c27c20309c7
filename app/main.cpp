// The Basekeep executable: the engine's application with the game's component types.
#include <cstdio>
#include <string>

#include "engine/app/Application.h"
#include "engine/base/Paths.h"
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
    eng::registerPhysics3DComponents();
    registerGameTypes();
    eng::Application app(*options);
    return app.run();
}
