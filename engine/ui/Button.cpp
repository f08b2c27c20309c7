/*
 * Turns a pointer click into press(), which code can also call directly, so both obey the same
 * usable check.
 */
#include "engine/ui/Button.h"

namespace eng {

void Button::press() {
    if (!isUsable()) return;
    onClick.invoke();
}

void Button::onPointerClick(PointerEventData&) { press(); }

}  // namespace eng
