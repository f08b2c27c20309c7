#pragma once
// Relays the hit moment of an attack animation to the unit: the attack clip's event calls
// `attackTrigger` on the animator's object, which sends "attack" to the unit object. Placed on the
// unit itself or on its model child ("body" for heroes, "Model" for some enemies), in which case the
// message goes to the parent. No receiver is required.
#include "engine/core/Core.h"

class attackDetecetor : public eng::Component {
public:
    static void describe(eng::TypeBuilder<attackDetecetor>& t) {
        t.handler("attackTrigger", &attackDetecetor::attackTrigger);
    }

    void attackTrigger();
};
