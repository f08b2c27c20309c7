// Opening a bundle archive from bytes: never crashes, says why it refuses, and what it opens
// serves only assets whose bytes match their listed size and SHA-256.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/data/AssetBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        eng::Log::setEchoLevel(eng::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    std::string error;
    auto bundle = eng::AssetBundle::openMemory(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!bundle) {
        if (error.rfind("not a bundle", 0) != 0) std::abort();
        return 0;
    }
    for (const auto& a : bundle->index().assets) {
        if (!eng::isPlainBundleName(a.name)) std::abort();
        auto bytes = bundle->loadAsset(a.name);
        if (bytes && (bytes->size() != a.size || eng::sha256Hex(bytes->data(), bytes->size()) != a.sha256)) std::abort();
        if (!bytes && bundle->loadAsset(a.name)) std::abort();  // refused once, refused from then on
    }
    if (auto m = bundle->loadManifest(error)) {
        for (const auto& b : m->bundles)
            if (!eng::isPlainBundleName(b.name)) std::abort();
    }
    return 0;
}
