#pragma once
// Starts the ads SDK when it wakes (no completion callback).
#include "engine/core/Core.h"

class AdsLoadInit : public eng::Component {
public:
    static void describe(eng::TypeBuilder<AdsLoadInit>& t) { (void)t; }
    void awake() override;
};
