#pragma once
// Button: calls `onClick` when clicked (press and release on it) while usable.
//
// `onClick` holds the calls bound in scene data — e.g. the game's
//   "onClick": [{"target": {"ref": "/Canvas/PanelMenu"}, "method": "OnClick", "arg": {"ref": "."}}]
// hands the pressed button's own object to `OnClick(GameObject*)` — and listeners added in code.
#include "engine/ui/Selectable.h"

namespace eng {

class Button : public Selectable, public PointerClickHandler {
public:
    CallList onClick;

    static void describe(TypeBuilder<Button>& t) {
        t.base<Selectable>();
        t.field("onClick", &Button::onClick);
    }

    // What a click does: onClick, when usable.
    void press();
    void onPointerClick(PointerEventData& e) override;
};

}  // namespace eng
