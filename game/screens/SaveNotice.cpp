/*
 * Polls the failed-save count each frame and times the box by the unscaled clock, with one flag
 * shared by all instances.
 */
#include "game/screens/SaveNotice.h"

#include "engine/core/Time.h"
#include "engine/services/SaveStatus.h"
#include "game/screens/ScreenUtil.h"

namespace {

constexpr const char* kKey = "saveFailed";

bool g_shown = false;

}  // namespace

std::string SaveNotice::text() { return screens::text(kKey); }

bool SaveNotice::shownThisRun() { return g_shown; }

void SaveNotice::resetForTests() {
    g_shown = false;
    eng::SaveStatus::reset();
}

void SaveNotice::update() {
    if (left_ > 0) {
        left_ -= eng::Time::unscaledDeltaTime();
        if (left_ <= 0) screens::setActive(box, false);
        return;
    }
    if (g_shown || eng::SaveStatus::failures() == 0) return;
    g_shown = true;
    if (label) label->text = text();
    screens::setActive(box, true);
    // A `seconds` of 0 or less would never start the countdown that hides the box, so 5 replaces
    // it.
    left_ = seconds > 0 ? seconds : 5.0f;
}
