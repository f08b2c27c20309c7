#pragma once
// The typing and end-of-line delays of the dialogue display, in seconds.
#include "engine/core/Core.h"

struct SubtitleDelays {
    float characterDelay = 0.001f;
    float sentenceDelay = 0.05f;
    float commaDelay = 0.05f;
    float finalDelay = 0.5f;

    static void describe(eng::RecordBuilder<SubtitleDelays>& r) {
        r.field("characterDelay", &SubtitleDelays::characterDelay)
            .field("sentenceDelay", &SubtitleDelays::sentenceDelay)
            .field("commaDelay", &SubtitleDelays::commaDelay)
            .field("finalDelay", &SubtitleDelays::finalDelay);
    }
};
