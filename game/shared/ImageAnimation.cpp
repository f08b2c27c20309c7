/*
 * Steps through sprite names by counting updates and writes the current one to whichever image
 * components were found on waking. `index` names the next sprite to show, and `index == count` is
 * the resting state of a finished list that does not loop.
 */
#include "game/shared/ImageAnimation.h"

#include "engine/base/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"

void ImageAnimation::describe(eng::TypeBuilder<ImageAnimation>& t) {
    t.field("sprites", &ImageAnimation::sprites)
        .field("spritePerFrame", &ImageAnimation::spritePerFrame)
        .field("loop", &ImageAnimation::loop)
        .field("destroyOnEnd", &ImageAnimation::destroyOnEnd)
        .field("index", &ImageAnimation::index);
    t.handler("randomSpeed", &ImageAnimation::randomSpeed);
}

void ImageAnimation::awake() {
    image = getComponent<eng::UIImage>();
    sprite = getComponent<eng::SpriteRenderer>();
    oldspritePerFrame = spritePerFrame;
}

// Drawing around the value saved in `awake` keeps repeated calls from drifting; a saved 6 gives 4
// to 7.
void ImageAnimation::randomSpeed() { spritePerFrame = eng::Random::Range(oldspritePerFrame - 2, oldspritePerFrame + 2); }

void ImageAnimation::update() {
    const auto count = static_cast<std::int32_t>(sprites.size());
    if (count == 0) return;
    if (index < 0 || index > count) index = loop ? 0 : count;  // the list changed under it
    if (!loop && index == count) return;
    // Reached when `loop` is switched on while the list rests at its end.
    if (index == count) index = 0;
    // With 6, the sprite changes on every sixth update, the first one included; 0 or less changes
    // it on each update.
    if (++frame < spritePerFrame) return;
    const std::string& name = sprites[static_cast<std::size_t>(index)];
    if (eng::UIImage* i = image.get()) i->sprite = name;
    if (eng::SpriteRenderer* s = sprite.get()) s->sprite = name;
    frame = 0;
    if (++index == count) {
        if (loop) index = 0;
        if (destroyOnEnd) eng::destroy(gameObject());
    }
}
