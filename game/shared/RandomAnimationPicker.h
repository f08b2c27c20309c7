#pragma once
// Draws animation clips at random without repetition, like RandomStringPicker. A picker built from
// no clips returns null and logs that once.
#include <memory>
#include <vector>

#include "engine/anim/AnimationData.h"

class RandomAnimationPicker {
public:
    using Clip = std::shared_ptr<const eng::AnimationClip>;

    explicit RandomAnimationPicker(std::vector<Clip> animations);

    Clip GetRandom();

    std::vector<Clip> availableAnimations;
    std::vector<Clip> TempAnimations;

private:
    bool warned_ = false;
};
