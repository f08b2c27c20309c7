/*
 * Runs a repeating random timer that may invoke the bound calls each time it elapses; the timer
 * itself does not depend on the player.
 */
#include "game/shared/RandomTimeRotate.h"

#include "engine/base/Random.h"
#include "engine/fx/FeedbackPlayer.h"

void RandomTimeRotate::describe(eng::TypeBuilder<RandomTimeRotate>& t) {
    t.field("delayTime", &RandomTimeRotate::delayTime)
        .field("percen", &RandomTimeRotate::percen)
        .field("nextCheck", &RandomTimeRotate::nextCheck)
        .field("Action", &RandomTimeRotate::Action);
}

void RandomTimeRotate::start() {
    nextCheck = eng::Time::time() + eng::Random::Range(delayTime.x, delayTime.y);
    player = getComponent<eng::FeedbackPlayer>();
}

void RandomTimeRotate::update() {
    const float now = eng::Time::time();
    if (now > nextCheck) {
        // Rescheduled before the calls run, so a nextCheck they set is kept.
        nextCheck = now + eng::Random::Range(delayTime.x, delayTime.y);
        const int draw = eng::Random::Range(0, 100);
        // With percen 80, draws 81 to 99 invoke the calls: 19 in 100.
        if (percen < static_cast<float>(draw)) Action.invoke();
    }
}
