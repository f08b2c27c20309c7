#pragma once
// A marker component without behaviour, kept for scene data.
#include "engine/core/Core.h"

class GameobjectManager : public eng::Component {
public:
    static void describe(eng::TypeBuilder<GameobjectManager>&) {}
};
