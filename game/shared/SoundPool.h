#pragma once
// A pooled sound with a random pitch (0.8..1.2) and a random start delay (0..`MaxDelay`, scaled
// seconds; 0 still waits one frame). When the delay is over it raises the hub event `EventName`
// (none when empty), plays its source and marks the sound started. With `typeDestroy` EndSound it
// returns in the first frame after its started sound has stopped playing (at once when the source
// cannot play); Time and TimeAndHit return after `lifeTime`. Returning (deactivating) drops a
// pending delayed play.
#include <string>

#include "engine/core/Core.h"
#include "game/shared/EffectLifeTime.h"

namespace eng {
class AudioSource;
}

class SoundPool : public EffectLifeTime {
public:
    eng::Ref<eng::AudioSource> audioSource;
    float MaxDelay = 0;
    std::string EventName = "CameraShake";
    bool checkSound = false;

    static void describe(eng::TypeBuilder<SoundPool>& t);

    void onEnable() override;
    void update() override;

private:
    eng::Routine delayedPlay(float delay);
};
