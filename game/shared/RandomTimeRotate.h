#pragma once
// Invokes `Action` at random moments: every `delayTime.x`..`delayTime.y` seconds of scaled time
// (drawn anew each time, both ends included) it draws a whole number 0..99 and invokes `Action`
// when `percen` is less than it. The first draw is scheduled when the component starts. `player`
// (the feedback player on the same object, found at start) is kept for scene code.
#include "engine/core/Core.h"

namespace eng {
class FeedbackPlayer;
}

class RandomTimeRotate : public eng::Component {
public:
    eng::Vec2 delayTime{2, 3};
    float percen = 50;
    float nextCheck = 0;
    eng::CallList Action;
    eng::Ref<eng::FeedbackPlayer> player;

    static void describe(eng::TypeBuilder<RandomTimeRotate>& t);

    void start() override;
    void update() override;
};
