#pragma once
// Test setters (debug tools only): store a coin and a life count for other tests to read.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/services/SettingsStore.h"

class Pellowind_Debug : public eng::Component {
public:
    static void describe(eng::TypeBuilder<Pellowind_Debug>& t) {
        t.handler("SetCoin", &Pellowind_Debug::SetCoin).handler("SetLife", &Pellowind_Debug::SetLife);
    }
    void SetCoin(std::int32_t coin) { eng::SettingsStore::get().setInt("Coin", coin); }
    void SetLife(std::int32_t life) { eng::SettingsStore::get().setInt("Life", life); }
};
