#pragma once
// UIImage: a sprite (or a plain colour) filling its rectangle. Scene data names it "Image".
//
// - `sprite`: a sprite name as the sprite cache knows it ("icons/coin"); empty, or a sprite that
//   cannot be loaded, draws a plain rectangle of `color`.
// - `type`: Simple draws the whole sprite over the rectangle; Filled draws the part given by
//   `fillAmount` (0..1; the setter clamps, and so does drawing for values from data) by
//   `fillMethod`: Horizontal (fillOrigin 0 left, 1 right), Vertical (0 bottom, 1 top), Radial90
//   (centre at a corner: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right), Radial180
//   (centre on an edge: 0 bottom, 1 left, 2 top, 3 right) and Radial360 (centre of the rectangle,
//   starting 0 bottom, 1 right, 2 top, 3 left), sweeping clockwise unless `fillClockwise` is off.
//   Sliced and Tiled draw as Simple (sprites carry no border data here).
// - `preserveAspect`: Simple and Filled keep the sprite's proportions inside the rectangle,
//   placed by the rectangle's pivot.
// The whole rectangle takes presses (with raycastTarget), whatever the fill.
#include <cstdint>
#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

struct Sprite;

enum class ImageType : std::uint8_t { Simple, Sliced, Tiled, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class UIImage : public Graphic {
public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    std::int32_t fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void describe(TypeBuilder<UIImage>& t) {
        t.base<Graphic>();
        t.field("sprite", &UIImage::sprite)
            .enumField("type", &UIImage::type,
                       {{"Simple", ImageType::Simple},
                        {"Sliced", ImageType::Sliced},
                        {"Tiled", ImageType::Tiled},
                        {"Filled", ImageType::Filled}})
            .enumField("fillMethod", &UIImage::fillMethod,
                       {{"Horizontal", FillMethod::Horizontal},
                        {"Vertical", FillMethod::Vertical},
                        {"Radial90", FillMethod::Radial90},
                        {"Radial180", FillMethod::Radial180},
                        {"Radial360", FillMethod::Radial360}})
            .field("fillOrigin", &UIImage::fillOrigin)
            .field("fillClockwise", &UIImage::fillClockwise)
            .field("fillAmount", &UIImage::fillAmount_)
            .field("preserveAspect", &UIImage::preserveAspect);
    }

    float fillAmount() const { return math::clamp01(fillAmount_); }
    void setFillAmount(float v);  // clamped to 0..1 (NaN counts as 0)

    // The sprite's size in canvas units (its pixels at 100 pixels per unit), or nothing.
    float preferredSize(RectAxis axis) override;
    // sizeDelta = the sprite's size.
    void setNativeSize();

    void draw(UiPainter& painter, const RectTransform& rt, const Color& tint) override;

    // The sprite drawn now (null without a device or when it cannot be loaded).
    const Sprite* currentSprite() const;

private:
    float fillAmount_ = 1;
};

}  // namespace eng
