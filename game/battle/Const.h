#pragma once
// A holder of class-level constants. The game reads LEADER_BOARD_ID, the platform leaderboard to
// which the best score is reported; a build for a store sets it to that store's board id.
#include <string>

#include "engine/core/Core.h"

class Const : public eng::Component {
public:
    static inline std::string LEADER_BOARD_ID = "basekeep.bestscore";

    static void describe(eng::TypeBuilder<Const>& t) { (void)t; }
};
