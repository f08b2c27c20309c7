#pragma once
// Plays the feedback player on its own object at random moments: every `delayTime.x`..`delayTime.y`
// seconds of scaled time (drawn anew each time, both ends included) it draws a whole number 0..99
// and plays when `percen` is less than it (so 50 plays at 49 of 100 draws). The first draw is
// scheduled when the component wakes; an object without a feedback player does nothing.
// `Action` is kept for scene data; a call list always counts as set.
#include "engine/core/Core.h"

namespace eng {
class FeedbackPlayer;
}

class RandomTimeFeel : public eng::Component {
public:
    eng::Vec2 delayTime{2, 3};
    float percen = 50;
    float nextCheck = 0;
    eng::CallList Action;
    eng::Ref<eng::FeedbackPlayer> player;

    static void describe(eng::TypeBuilder<RandomTimeFeel>& t);

    void awake() override;
    void update() override;
};
