#pragma once
// The app manager: fixes the frame rate at 30 and keeps its object alive across scene loads (the
// return reminder and, with debug tools, the frame counter and console live on that object).
// Every copy does both; `instance` is the first one that woke (and still exists).
#include <string>
#include <vector>

#include "engine/core/Core.h"

class StudioManager : public eng::Component {
public:
    static inline eng::Ref<StudioManager> instance;
    std::vector<std::string> Sprites;  // sprite names; kept for scene data

    static void describe(eng::TypeBuilder<StudioManager>& t) { t.field("Sprites", &StudioManager::Sprites); }

    void awake() override;
};
