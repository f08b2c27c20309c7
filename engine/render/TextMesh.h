#pragma once
// Text placed in the world, drawn like a sprite: the text is laid out in `font` at `fontSize`
// pixels (fonts under assets/fonts, shaped with HarfBuzz) and shown at 100 of those pixels per
// world unit times `characterSize` and the transform's scale. `anchor` says which point of the
// text block sits on the transform's position; `alignment` lines up the lines of a block ('\n'
// breaks lines). `color` tints it.
//
// The text is laid out at the pixel size it shows at (so it stays sharp at any zoom) and kept as a
// texture, redone only when the text, font, shown size or alignment changes.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace eng {

class Texture;

enum class TextAnchor : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
enum class TextAlignment : std::uint8_t { Left, Center, Right };

class TextMesh : public Renderer {
public:
    std::string text;
    std::string font = "DejaVuSans";
    std::int32_t fontSize = 32;
    float characterSize = 1;
    Color color = Color::white();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;

    static void describe(TypeBuilder<TextMesh>& t) {
        t.base<Renderer>();
        t.field("text", &TextMesh::text)
            .field("font", &TextMesh::font)
            .field("fontSize", &TextMesh::fontSize)
            .field("characterSize", &TextMesh::characterSize)
            .field("color", &TextMesh::color)
            .enumField("anchor", &TextMesh::anchor,
                       {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                        {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                        {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                        {"LowerRight", TextAnchor::LowerRight}})
            .enumField("alignment", &TextMesh::alignment,
                       {{"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right}});
    }

    TextMesh();
    ~TextMesh() override;

    // The laid-out block's size in world units, before the transform's scale (zero for no text or
    // no device).
    Vec2 blockSize();

    void draw(Graphics& graphics, const CameraView& view) override;

private:
    const Texture* layout(int pixelSize);

    std::unique_ptr<Texture> texture_;
    std::string laidText_, laidFont_;
    std::int32_t laidSize_ = 0;
    TextAlignment laidAlign_ = TextAlignment::Center;
    std::uint64_t laidGeneration_ = 0;
};

}  // namespace eng
