#pragma once
// The frame counter (debug tools only): every `UpdateInterval` seconds the label shows the mean
// frame rate of the interval, the running average of all intervals, or both ("07 / 58"). Numbers
// come from a table of "00".."300" built once per process, so a frame allocates nothing.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class UIFPS : public eng::Component {
public:
    enum class Modes { Instant = 0, MovingAverage = 1, InstantAndMovingAverage = 2 };

    float UpdateInterval = 0.3f;
    Modes Mode = Modes::Instant;
    float _framesAccumulated = 0;
    float _framesDrawnInTheInterval = 0;
    float _timeLeft = 0;
    eng::Ref<eng::Text> _text;
    std::int32_t _currentFPS = 0;
    std::int32_t _totalFrames = 0;
    std::int32_t _average = 0;

    static const std::array<std::string, 301>& _stringsFrom00To300();

    static void describe(eng::TypeBuilder<UIFPS>& t) {
        t.field("UpdateInterval", &UIFPS::UpdateInterval)
            .enumField("Mode", &UIFPS::Mode,
                       {{"Instant", Modes::Instant},
                        {"MovingAverage", Modes::MovingAverage},
                        {"InstantAndMovingAverage", Modes::InstantAndMovingAverage}});
    }

    void start() override;
    void update() override;

    // One frame of the counter with the given time scale and frame time (update passes the engine's).
    void step(float timeScale, float frameTime);

private:
    std::string combined_;  // reused: "07 / 58" without a new allocation once grown
};
