/*
 * Moves the assigned scroll view to its zero position once, on waking, and does nothing
 * afterwards.
 */
#include "game/shared/SetScrollToFirst.h"

#include "engine/base/Log.h"
#include "engine/ui/ScrollRect.h"

void SetScrollToFirst::describe(eng::TypeBuilder<SetScrollToFirst>& t) {
    t.field("scrollRect", &SetScrollToFirst::scrollRect);
}

void SetScrollToFirst::awake() {
    eng::ScrollRect* scroll = scrollRect.get();
    // Without a scroll view, the warning names the object so that it can be found in the scene.
    if (!scroll) {
        eng::Log::warning("SetScrollToFirst on " + gameObject().name() + ": no scroll view set");
        return;
    }
    scroll->setVerticalNormalizedPosition(0);
    scroll->setHorizontalNormalizedPosition(0);
}
