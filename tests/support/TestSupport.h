#pragma once
// Small helpers shared by the tests.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace basekeep_test {

// A fresh folder under the system's temporary folder, removed when the test process ends.
std::filesystem::path makeTempDir(const std::string& name);
void removeTempDirs();

// The repository's own folders.
inline std::filesystem::path sourceDir() { return BASEKEEP_SOURCE_DIR; }
inline std::filesystem::path fixturesDir() { return sourceDir() / "tests" / "fixtures"; }

// Sets an environment variable (null: removes it) for one scope, and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace basekeep_test
