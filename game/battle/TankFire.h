#pragma once
// The tank's shell (the template "tankfire"; the plane's bombs clone it too). At the start-up of
// every clone it sweeps a circle of radius 0.5 upward from its position without a distance limit
// and hurts every "enemy" collider it meets by `damage`. Whoever cloned it destroys it.
#include "engine/core/Core.h"

class TankFire : public eng::Component {
public:
    float damage = 500;

    static constexpr float kRadius = 0.5f;

    static void describe(eng::TypeBuilder<TankFire>& t) { t.field("damage", &TankFire::damage); }

    void start() override;
};
