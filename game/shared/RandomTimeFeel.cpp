/*
 * Compares the clock with a scheduled time each frame and, when it has passed, schedules the next
 * draw and perhaps plays the feedback.
 */
#include "game/shared/RandomTimeFeel.h"

#include "engine/base/Random.h"
#include "engine/fx/FeedbackPlayer.h"

void RandomTimeFeel::describe(eng::TypeBuilder<RandomTimeFeel>& t) {
    t.field("delayTime", &RandomTimeFeel::delayTime)
        .field("percen", &RandomTimeFeel::percen)
        .field("nextCheck", &RandomTimeFeel::nextCheck)
        .field("Action", &RandomTimeFeel::Action);
}

void RandomTimeFeel::awake() {
    // Overwrites any nextCheck loaded from the scene.
    nextCheck = eng::Time::time() + eng::Random::Range(delayTime.x, delayTime.y);
    player = getComponent<eng::FeedbackPlayer>();
}

void RandomTimeFeel::update() {
    eng::FeedbackPlayer* p = player.get();
    if (!p) return;
    const float now = eng::Time::time();
    if (now > nextCheck) {
        // Counted from now, so a long frame gives one draw, not several to catch up.
        nextCheck = now + eng::Random::Range(delayTime.x, delayTime.y);
        const int draw = eng::Random::Range(0, 100);
        // A higher percen means fewer plays: 0 plays on draws 1 to 99, and 99 or more on none.
        if (percen < static_cast<float>(draw)) p->play();
    }
}
