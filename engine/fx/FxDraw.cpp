#include "engine/fx/FxDraw.h"

#include <memory>
#include <vector>

#include "engine/render/Graphics.h"

namespace eng::fxdetail {

const Texture* whiteTexture(Graphics& graphics) {
    // A texture dies with the device that made it (the device frees its textures itself), so a
    // texture of an earlier device is never destroyed here; it is only set aside, still reachable.
    static Texture* current = nullptr;
    static std::uint64_t generation = 0;
    static std::vector<Texture*> retired;
    if (current && generation == graphics.generation()) return current;
    if (current) retired.push_back(current);
    Image white(1, 1);
    white.set(0, 0, Pixel{255, 255, 255, 255});
    current = graphics.createTexture(white).release();
    generation = graphics.generation();
    return current;
}

}  // namespace eng::fxdetail
