#pragma once
// The debug-tools switch. Builds with the CMake option BASEKEEP_DEBUG_TOOLS (on by default in Debug
// builds) start with it on; tests set it either way. While it is off, scene and prefab objects
// marked "debugOnly": true are not built at all (nor their children), so the console button, the
// frame counter and the test setters do not exist in a player's build.
namespace eng {

class DebugTools {
public:
    static bool enabled();
    static void setEnabled(bool on);
    static bool builtWithDebugTools();  // the build's default
};

}  // namespace eng
