// The bundle index and manifest parsers: never crash, accept only plain names and listed
// dependencies, and what they accept writes back to a text that parses to the same thing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/data/BundleIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto index = eng::BundleIndex::parse(in, error)) {
        for (const auto& a : index->assets)
            if (!eng::isPlainBundleName(a.name) || a.sha256.size() != 64) std::abort();
        std::string text = index->toJson();
        auto again = eng::BundleIndex::parse(text, error);
        if (!again || again->toJson() != text) std::abort();
    }
    if (auto m = eng::AssetBundleManifest::parse(in, error)) {
        for (const auto& b : m->bundles) {
            if (!eng::isPlainBundleName(b.name) || b.hash.size() != 32) std::abort();
            for (const auto& d : b.dependencies)
                if (!m->find(d)) std::abort();
        }
        std::string text = m->toJson();
        auto again = eng::AssetBundleManifest::parse(text, error);
        if (!again || again->toJson() != text) std::abort();
    }
    return 0;
}
