/*
 * Keeps a widget's pressed state and turns it, together with the interactable checks, into a tint
 * on the target graphic. Pointer events change the state and refresh the tint at once; disabling
 * clears the press, the tint and the selection.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace eng {

bool Selectable::isInteractable() const {
    if (!interactable) return false;
    for (Transform* t = &transform(); t; t = t->parent()) {
        bool stop = false;
        for (Component* c : t->gameObject().components()) {
            if (!c->alive() || !(detail::uiKinds(*c) & detail::kUiCanvasGroup)) continue;
            auto* g = static_cast<CanvasGroup*>(c);
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            // Takes effect only after this object's other components are checked, so a second
            // group on the same object can still refuse.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

void Selectable::select() { EventSystem::setSelected(&gameObject()); }

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

void Selectable::onEnable() { updateTint(); }

void Selectable::onDisable() {
    pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->setStateTint(Color::white());
    if (EventSystem::currentSelected() == &gameObject()) EventSystem::setSelected(nullptr);
}

void Selectable::updateTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    if (transition != SelectableTransition::ColorTint) {
        if (!(g->stateTint() == Color::white())) g->setStateTint(Color::white());
        return;
    }
    Color c = !isInteractable() ? colors.disabledColor : pressed_ ? colors.pressedColor : colors.normalColor;
    c = c * colors.colorMultiplier;
    if (!(g->stateTint() == c)) g->setStateTint(c);
}

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable()) return;
    pressed_ = true;
    EventSystem::setSelected(&gameObject());
    updateTint();
}

void Selectable::onPointerUp(PointerEventData&) {
    // Cleared without an interactable check, so a widget switched off while held does not stay
    // pressed.
    pressed_ = false;
    updateTint();
}

}  // namespace eng
