# Third-party libraries, all from Debian 12 packages (tools/install-deps installs them).
find_package(Threads REQUIRED)
find_package(SDL2 2.26 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)      # no version: Debian's version file is broken
find_package(SDL2_ttf 2.20 REQUIRED CONFIG)
find_package(SDL2_mixer 2.6 REQUIRED CONFIG)
find_package(box2d 2.4 REQUIRED CONFIG)
find_package(CURL 7.88 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Boost 1.74 REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
# libzip (content bundles): its CMake file names the zipcmp tool, which Debian ships apart; use pkg-config.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)  # the text filter's folding
if(BASEKEEP_TESTS)
  find_package(GTest 1.12 REQUIRED CONFIG)
  include(GoogleTest)
endif()
if(BASEKEEP_TESTS OR BASEKEEP_BENCH)  # the test servers, which the benchmarks use too
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(BASEKEEP_BENCH)
  find_package(benchmark 1.7 REQUIRED CONFIG)
endif()

# Recast/Detour ship no CMake or pkg-config file.
add_library(basekeep_recast INTERFACE)
target_include_directories(basekeep_recast SYSTEM INTERFACE /usr/include/recastnavigation)
target_link_libraries(basekeep_recast INTERFACE Recast Detour)

# Bullet: Debian's config file gives variables, not targets; single-precision build.
add_library(basekeep_bullet INTERFACE)
target_include_directories(basekeep_bullet SYSTEM INTERFACE /usr/include/bullet)
target_link_libraries(basekeep_bullet INTERFACE BulletCollision LinearMath)
