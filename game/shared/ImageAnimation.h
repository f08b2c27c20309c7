#pragma once
// Plays a list of sprites frame by frame on the UI image and/or the sprite renderer of its own
// object: a new sprite every `spritePerFrame` rendered frames (not seconds), from `index`. At the
// end it starts again with `loop`, or stays on the last sprite; with `destroyOnEnd` its object is
// destroyed when the list has played through (looping or not). An empty list does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace eng {
class SpriteRenderer;
class UIImage;
}  // namespace eng

class ImageAnimation : public eng::Component {
public:
    std::vector<std::string> sprites;  // sprite names
    std::int32_t spritePerFrame = 6;
    bool loop = true;
    bool destroyOnEnd = false;
    std::int32_t index = 0;
    eng::Ref<eng::UIImage> image;
    eng::Ref<eng::SpriteRenderer> sprite;
    std::int32_t frame = 0;
    std::int32_t oldspritePerFrame = 0;

    static void describe(eng::TypeBuilder<ImageAnimation>& t);

    // spritePerFrame = a whole number from oldspritePerFrame - 2 to oldspritePerFrame + 1.
    void randomSpeed();

    void awake() override;
    void update() override;
};
