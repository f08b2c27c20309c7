#pragma once
// Points assets/ at another folder for one test; the build list is re-read both ways, and the clip
// and scene caches follow the path.
#include <filesystem>

#include "engine/base/Paths.h"
#include "engine/data/SceneManager.h"

namespace basekeep_test {

class ScopedAssetsRoot {
public:
    explicit ScopedAssetsRoot(const std::filesystem::path& root) : old_(eng::Paths::assetsRoot()) {
        eng::Paths::setAssetsRoot(root);
        eng::BuildSettings::reload();
    }
    ~ScopedAssetsRoot() {
        eng::Paths::setAssetsRoot(old_);
        eng::BuildSettings::reload();
    }
    ScopedAssetsRoot(const ScopedAssetsRoot&) = delete;
    ScopedAssetsRoot& operator=(const ScopedAssetsRoot&) = delete;

private:
    std::filesystem::path old_;
};

}  // namespace basekeep_test
