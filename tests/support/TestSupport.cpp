/*
 * Creates uniquely named temporary folders and records them under one lock for a later sweep.
 */
#include "tests/support/TestSupport.h"

#include <mutex>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace basekeep_test {
namespace {
std::mutex mutex;
std::vector<std::filesystem::path> dirs;
int counter = 0;
}  // namespace

std::filesystem::path makeTempDir(const std::string& name) {
    std::lock_guard lock(mutex);
    // In process 70, asking twice for "x" gives basekeep_x_70_0, then basekeep_x_70_1.
    auto dir = std::filesystem::temp_directory_path() /
               ("basekeep_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::error_code ec;
    // Process ids recur, so an old run's leftovers may hold this name.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    dirs.push_back(dir);
    return dir;
}

void removeTempDirs() {
    std::lock_guard lock(mutex);
    std::error_code ec;
    // With ec, a failed removal doesn't throw and the loop continues.
    for (auto& d : dirs) std::filesystem::remove_all(d, ec);
    dirs.clear();
}

}  // namespace basekeep_test
