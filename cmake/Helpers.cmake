# The source tree's root, also when this project is a sub-project (the fuzz build adds it).
get_filename_component(BASEKEEP_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# basekeep_library(NAME DIR [DEPS ...]): a static library of every .cpp under DIR (not recursing
# into sub-folders that have their own CMakeLists.txt is the caller's business).
function(basekeep_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${BASEKEEP_ROOT})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE basekeep_warnings ${A_PRIVATE_DEPS})
endfunction()

# basekeep_test(NAME SOURCES ... DEPS ... [LABELS ...]): one GoogleTest executable registered with CTest.
function(basekeep_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} basekeep_test_support GTest::gtest GTest::gmock basekeep_warnings)
  target_compile_definitions(${name} PRIVATE
    BASEKEEP_SOURCE_DIR="${BASEKEEP_ROOT}" BASEKEEP_SOURCE_ASSETS="${BASEKEEP_SOURCE_ASSETS}")
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(props TIMEOUT ${A_TIMEOUT})
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# basekeep_area(NAME DIRS dir... DEPS ...): one engine or game area, every .cpp in the given folders.
# An area with no sources yet is an interface library, so the tree builds while it grows.
function(basekeep_area name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    basekeep_library(${name} SOURCES ${srcs} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${BASEKEEP_ROOT})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()
