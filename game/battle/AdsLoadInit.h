#pragma once
// Starts the ads SDK when it wakes (no completion callback), after setting the SDK's request
// configuration from the ads settings ("AdmobSetting"; without them the SDK keeps its default).
#include "engine/core/Core.h"

class AdsLoadInit : public eng::Component {
public:
    static void describe(eng::TypeBuilder<AdsLoadInit>& t) { (void)t; }
    void awake() override;
};
