// The main of every test executable: headless SDL drivers unless the caller chose others, a
// private data folder per process, and the log's echo to standard error kept for failures only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "tests/support/TestSupport.h"

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
    eng::Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("BASEKEEP_TEST_LOG")) eng::Log::setEcho(false);
    int rc = RUN_ALL_TESTS();
    basekeep_test::removeTempDirs();
    return rc;
}
