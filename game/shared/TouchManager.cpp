/*
 * Polls touch index 0 on each update and turns its phases into a flag and hub events; without
 * touches it returns early and the flag keeps its value.
 */
#include "game/shared/TouchManager.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/EventHub.h"

void TouchManager::describe(eng::TypeBuilder<TouchManager>& t) {
    t.field("camera", &TouchManager::camera)
        .field("isTouching", &TouchManager::isTouching)
        .field("isToggled", &TouchManager::isToggled);
}

void TouchManager::update() {
    if (eng::Input::touchCount() <= 0) return;
    const eng::Touch touch = eng::Input::getTouch(0);
    if (touch.phase == eng::TouchPhase::Began) {
        // Raised before the flag is set, whereas the end clears the flag first.
        eng::EventHub::get().raise("TouchPhaseBegan");
        isTouching = true;
    } else if (touch.phase == eng::TouchPhase::Ended || touch.phase == eng::TouchPhase::Canceled) {
        isTouching = false;
        eng::EventHub::get().raise("TouchPhaseEnded");
    }
}
