#pragma once
// A marker component without behaviour, kept for scene data.
#include "engine/core/Core.h"

class CleanMissScriptInGameObject : public eng::Component {
public:
    static void describe(eng::TypeBuilder<CleanMissScriptInGameObject>&) {}
};
