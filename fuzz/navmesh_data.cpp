// Navigation meshes from JSON: any text builds or fails with an error, never crashes, and a built
// mesh answers queries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/nav/NavMesh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto mesh = eng::NavMesh::fromJson(text, &error);
    if (!mesh && error.empty()) std::abort();
    if (mesh) {
        (void)mesh->samplePosition({0, 0, 0}, 5);
        (void)mesh->calculatePath({0, 0, 0}, {3, 0, 3});
        (void)mesh->raycast({0, 0, 0}, {3, 0, 3});
    }
    eng::Log::clear();
    return 0;
}
