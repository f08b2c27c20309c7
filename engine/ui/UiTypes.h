#pragma once
// Small value types shared by the UI components.
#include <cstdint>

#include "engine/core/Core.h"

namespace eng {

// Nine-way placement of text in its rectangle, and of children in a layout group.
enum class TextAnchor : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// 0 (left) .. 1 (right) and 0 (top) .. 1 (bottom) for an anchor.
inline float anchorFractionX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
inline float anchorFractionFromTop(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

// Padding of a layout group, in whole canvas units.
struct RectOffset {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;

    RectOffset() = default;
    RectOffset(std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b) : left(l), right(r), top(t), bottom(b) {}
    std::int32_t horizontal() const { return left + right; }
    std::int32_t vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;

    static void describe(RecordBuilder<RectOffset>& r) {
        r.field("left", &RectOffset::left)
            .field("right", &RectOffset::right)
            .field("top", &RectOffset::top)
            .field("bottom", &RectOffset::bottom);
    }
};

// The name table of TextAnchor for enumField.
#define ENG_TEXT_ANCHOR_NAMES                                                                        \
    {{"UpperLeft", ::eng::TextAnchor::UpperLeft},       {"UpperCenter", ::eng::TextAnchor::UpperCenter}, \
     {"UpperRight", ::eng::TextAnchor::UpperRight},     {"MiddleLeft", ::eng::TextAnchor::MiddleLeft},   \
     {"MiddleCenter", ::eng::TextAnchor::MiddleCenter}, {"MiddleRight", ::eng::TextAnchor::MiddleRight}, \
     {"LowerLeft", ::eng::TextAnchor::LowerLeft},       {"LowerCenter", ::eng::TextAnchor::LowerCenter}, \
     {"LowerRight", ::eng::TextAnchor::LowerRight}}

}  // namespace eng
