#pragma once
// Small helpers shared by the tests.
#include <filesystem>
#include <string>

namespace basekeep_test {

// A fresh folder under the system's temporary folder, removed when the test process ends.
std::filesystem::path makeTempDir(const std::string& name);
void removeTempDirs();

// The repository's own folders.
inline std::filesystem::path sourceDir() { return BASEKEEP_SOURCE_DIR; }
inline std::filesystem::path fixturesDir() { return sourceDir() / "tests" / "fixtures"; }

}  // namespace basekeep_test
