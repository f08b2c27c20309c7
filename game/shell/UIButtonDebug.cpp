/*
 * Start hooks the object's button to OnClick, which counts quick taps and shows the console object
 * once the count reaches its limit; returnToGame hides it again.
 */
#include "game/shell/UIButtonDebug.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"

void UIButtonDebug::start() {
    if (auto* b = gameObject().getComponent<eng::Button>()) {
        // The captured Ref is tested on each click, so the listener does not rely on a bare this.
        eng::Ref<UIButtonDebug> self(this);
        b->onClick.addListener([self] {
            if (self) self->OnClick();
        });
    }
}

void UIButtonDebug::OnClick() {
    float now = eng::Time::time();
    if (now - timeLastCheck > timeBewteenChecks) {
        checkCount = 0;
    } else {
        eng::Log::info("Debug: " + std::to_string(checkCount));
        ++checkCount;
    }
    timeLastCheck = eng::Time::time();
    if (checkCount >= numberCheck) {
        if (debugObject) debugObject->setActive(true);  // shows its object and focuses the input line
        checkCount = 0;
    }
}

void UIButtonDebug::returnToGame() {
    if (debugObject) debugObject->setActive(false);
}
