#pragma once
// Internal drawing helpers of engine/fx.
namespace eng {
class Graphics;
class Texture;
}  // namespace eng

namespace eng::fxdetail {

// A 1 x 1 white texture on `graphics` (made once per device), for tinted solid quads.
const Texture* whiteTexture(Graphics& graphics);

}  // namespace eng::fxdetail
