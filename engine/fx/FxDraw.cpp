#include "engine/fx/FxDraw.h"

#include <memory>
#include <vector>

#include "engine/render/Graphics.h"

namespace eng::fxdetail {

const Texture* whiteTexture(Graphics& graphics) {
    // The device frees its own textures when it goes, and only one device lives at a time, so the
    // texture of an earlier device must not be destroyed (that would free its handle twice); it is
    // set aside in a list that is never destroyed either (a few bytes per device made).
    static Texture* current = nullptr;
    static std::uint64_t generation = 0;
    static auto* retired = new std::vector<Texture*>();
    if (current && generation == graphics.generation()) return current;
    if (current) retired->push_back(current);
    Image white(1, 1);
    white.set(0, 0, Pixel{255, 255, 255, 255});
    current = graphics.createTexture(white).release();
    generation = graphics.generation();
    return current;
}

}  // namespace eng::fxdetail
