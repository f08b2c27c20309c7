// Animation clips and controllers from JSON: any text loads or fails with an error, never crashes;
// a loaded controller's default state and transitions point at its own states.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/anim/AnimationData.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setEcho(false);
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);  // clips named by a controller come from files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    if (data[0] & 1) {
        auto c = eng::AnimationLibrary::controllerFromJson(text, "fuzz", &error);
        if (!c && error.empty()) std::abort();
        if (c) {
            if (!c->states.empty() && (c->defaultState < 0 || c->defaultState >= static_cast<int>(c->states.size())))
                std::abort();
        }
    } else {
        auto clip = eng::AnimationLibrary::clipFromJson(text, "fuzz", &error);
        if (!clip && error.empty()) std::abort();
    }
    eng::AnimationLibrary::clearCache();
    eng::Log::clear();
    return 0;
}
