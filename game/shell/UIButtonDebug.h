#pragma once
// The hidden console button (debug tools only): a quick run of taps on the button of its own object
// opens the developer console. With the defaults, the first tap of a run only starts it and each
// further tap within `timeBewteenChecks` of the previous one counts (a gap of exactly that still
// counts), so the 11th tap of a quick run opens the console. Game time: at time scale 0 every tap
// counts as quick.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/platform/DeveloperConsole.h"

class UIButtonDebug : public eng::Component {
public:
    std::int32_t numberCheck = 10;
    float timeBewteenChecks = 1.0f;
    float timeLastCheck = 0;
    std::int32_t checkCount = 0;
    eng::Ref<eng::DeveloperConsole> debugObject;

    static void describe(eng::TypeBuilder<UIButtonDebug>& t) {
        t.field("numberCheck", &UIButtonDebug::numberCheck)
            .field("timeBewteenChecks", &UIButtonDebug::timeBewteenChecks)
            .field("timeLastCheck", &UIButtonDebug::timeLastCheck)
            .field("checkCount", &UIButtonDebug::checkCount)
            .field("debugObject", &UIButtonDebug::debugObject);
        t.handler("OnClick", &UIButtonDebug::OnClick).handler("returnToGame", &UIButtonDebug::returnToGame);
    }

    void start() override;
    void OnClick();
    void returnToGame();
};
