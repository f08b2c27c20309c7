#pragma once
// The 32 object layers by name, and masks built from them. Layers 0..31; a mask has bit n for layer n.
// Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the others are
// free for a project to name (setLayerName). Main thread only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class LayerMask {
public:
    static constexpr int kCount = 32;
    static constexpr std::int32_t kAllLayers = -1;
    static constexpr int kIgnoreRaycastLayer = 2;
    // What casts hit unless told otherwise: every layer but "Ignore Raycast" (-5).
    static constexpr std::int32_t kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    // The layer with that name, or -1.
    static int nameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed or out-of-range one.
    static std::string layerToName(int layer);
    // Names (or renames) a layer; an empty name frees it. False for a layer out of 0..31.
    static bool setLayerName(int layer, std::string_view name);
    // The mask of the named layers; unknown names add nothing.
    static std::int32_t getMask(std::initializer_list<std::string_view> names);
    // Back to the built-in names.
    static void resetNames();
};

}  // namespace eng
