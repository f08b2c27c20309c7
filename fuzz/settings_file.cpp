// The settings file: any content either loads or is moved aside as damaged, never crashes; what
// loaded saves and reloads to exactly the same content.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/services/KeyValueFile.h"

namespace fs = std::filesystem;

namespace {
fs::path folder() {
    // A memory file system where there is one: every save syncs its file.
    static fs::path dir = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("basekeep_fuzz_settings_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fs::remove_all(folder());
    fs::create_directories(folder());
    {
        std::ofstream out(folder() / "settings.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::KeyValueFile file("settings.json", "fuzz store");
    file.setFolder(folder());
    std::string first = file.serialise();  // loads
    if (!file.save()) std::abort();
    file.reload();
    if (file.serialise() != first) std::abort();
    file.set("added", std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
    std::string second = file.serialise();
    if (!file.save()) std::abort();
    file.reload();
    if (file.serialise() != second) std::abort();
    eng::Log::clear();
    return 0;
}
