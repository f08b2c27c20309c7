/*
 * Keeps one process-wide table of 32 names, created with the built-in ones on first use; lookups,
 * renames and mask building go through it, and resetNames overwrites it.
 */
#include "engine/physics3d/LayerMask.h"

#include <array>

namespace eng {
namespace {

std::array<std::string, LayerMask::kCount> builtIn() {
    std::array<std::string, LayerMask::kCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::kCount>& table() {
    static std::array<std::string, LayerMask::kCount> names = builtIn();
    return names;
}

}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so without this an empty name would match the first of
    // them, layer 3 at the start.
    if (name.empty()) return -1;
    auto& t = table();
    // Names may repeat; the lowest layer wins.
    for (int i = 0; i < kCount; ++i)
        if (t[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::layerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return table()[static_cast<std::size_t>(layer)];
}

bool LayerMask::setLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kCount) return false;
    table()[static_cast<std::size_t>(layer)] = std::string(name);
    return true;
}

std::int32_t LayerMask::getMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    // "Default" and "Water" give 1 | 16 = 17. The shift is unsigned so that layer 31 can use the
    // top bit.
    for (auto n : names)
        if (int l = nameToLayer(n); l >= 0) mask |= 1u << l;
    return static_cast<std::int32_t>(mask);
}

void LayerMask::resetNames() { table() = builtIn(); }

}  // namespace eng
