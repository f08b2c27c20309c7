#pragma once
// Test helper (debug tools only): the first one that starts survives scene loads; ResetCoins stores
// 3000 under `saveCoinsKey`, the key whose value the score uploader sends as a score.
#include <string>

#include "engine/core/Core.h"

class TestAPIManager : public eng::Component {
public:
    static inline eng::Ref<TestAPIManager> instance;
    std::string saveCoinsKey = "Coins";

    static void describe(eng::TypeBuilder<TestAPIManager>& t) {
        t.field("saveCoinsKey", &TestAPIManager::saveCoinsKey);
        t.handler("ResetCoins", &TestAPIManager::ResetCoins);
    }

    void start() override;
    void ResetCoins();
};
