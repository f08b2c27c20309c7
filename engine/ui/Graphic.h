#pragma once
// Graphic: the base of every UI element that draws (UIImage, Text, RichText).
//
// A graphic draws while its component is enabled and its object active, inside an enabled
// canvas, with `color` multiplied by the alpha of the canvas groups above it. Its rectangle is
// the object's RectTransform (a graphic on an object without one neither draws nor takes
// presses). With `raycastTarget` it takes presses inside its rectangle whatever its colour: an
// enabled full-screen image at alpha 0 still blocks what lies below it.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Graphics;
class RectTransform;
class UiPainter;
struct UiDrawState;

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    static void describe(TypeBuilder<Graphic>& t) {
        t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
    }

    RectTransform* rectTransform() const;

    // Does a press at `screen` (pixels, origin bottom-left) land on this graphic? Its rectangle,
    // with the object's rotation and scale; a zero scale never hits.
    virtual bool raycast(Vec2 screen) const;

    // Layout sizes in canvas units, for layout groups and ContentSizeFitter; a negative value
    // means "no opinion".
    virtual float minSize(RectAxis /*axis*/) { return 0; }
    virtual float preferredSize(RectAxis /*axis*/) { return -1; }

    // Draws with the painter; `tint` is the colour multiplier of canvas groups and selection
    // states. The UI pass calls it.
    virtual void draw(UiPainter& painter, const RectTransform& rt, const Color& tint) = 0;

    // Colour multipliers owned by the widgets: a Selectable's state tint (press, disabled) and a
    // Toggle's check-mark fade. They multiply `color` when drawing and never change it.
    void setStateTint(const Color& c) { stateTint_ = c; }
    const Color& stateTint() const { return stateTint_; }
    void setCrossFadeAlpha(float a) { crossFadeAlpha_ = a; }
    float crossFadeAlpha() const { return crossFadeAlpha_; }

private:
    Color stateTint_{1, 1, 1, 1};
    float crossFadeAlpha_ = 1;
};

}  // namespace eng
