#pragma once
// Selectable: the base of the widgets that take presses and the selection (Button, Toggle,
// Slider, InputField).
//
// `interactable` off, or a CanvasGroup above with interactable off, makes the widget ignore
// presses (it still blocks them: what lies below is not pressed). With `transition` ColorTint the
// `targetGraphic` (the Graphic on the same object when unset) is tinted by the state: normal,
// pressed while the pointer holds it, disabled while not interactable; the tint multiplies the
// graphic's colour when drawing and never changes `color` itself.
#include <cstdint>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace eng {

enum class SelectableTransition : std::uint8_t { None, ColorTint };

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245.0f / 255, 245.0f / 255, 245.0f / 255, 1};
    Color pressedColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 1};
    Color selectedColor{245.0f / 255, 245.0f / 255, 245.0f / 255, 1};
    Color disabledColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 0.5f};
    float colorMultiplier = 1;

    static void describe(RecordBuilder<ColorBlock>& r) {
        r.field("normalColor", &ColorBlock::normalColor)
            .field("highlightedColor", &ColorBlock::highlightedColor)
            .field("pressedColor", &ColorBlock::pressedColor)
            .field("selectedColor", &ColorBlock::selectedColor)
            .field("disabledColor", &ColorBlock::disabledColor)
            .field("colorMultiplier", &ColorBlock::colorMultiplier);
    }
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    static void describe(TypeBuilder<Selectable>& t) {
        t.field("interactable", &Selectable::interactable)
            .enumField("transition", &Selectable::transition,
                       {{"None", SelectableTransition::None}, {"ColorTint", SelectableTransition::ColorTint}})
            .field("colors", &Selectable::colors)
            .field("targetGraphic", &Selectable::targetGraphic);
    }

    // interactable, and every CanvasGroup above allows it.
    bool isInteractable() const;
    // Active, enabled and interactable.
    bool isUsable() const { return isActiveAndEnabled() && isInteractable(); }
    bool isPressed() const { return pressed_; }
    void select();  // EventSystem::setSelected(this object)

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onSelect() override {}
    void onDeselect() override {}

    // Sets the target graphic's state tint (the UI pass calls it for visible selectables before
    // drawing them).
    void updateTint();

private:
    bool pressed_ = false;
};

}  // namespace eng
