#pragma once
// The thrower's stone (on the template "stone", with a 2D rigid body, kinematic in the template,
// and a collider). Thrown, it flies under 2D physics; when it first touches the collider named
// "ground" it leaves a "dust" puff and hurts every "Player" collider within 0.3 of it by 50 — a
// hit on the player's base's detection child "houseDetect" goes to the base itself, its parent.
// Contacts with anything else are ignored. It reacts to a collision or a trigger contact alike,
// and blows once even when two contacts arrive in one step.
#include <cstdint>

#include "engine/core/Core.h"

class stone_W : public eng::Component {
public:
    eng::Ref<eng::GameObject> explode;  // the dust effect template, the scene object "dust"

    static constexpr float kReach = 0.3f;
    static constexpr std::int32_t kDamage = 50;

    static void describe(eng::TypeBuilder<stone_W>& t) { t.field("explode", &stone_W::explode); }

    void start() override;
    void onCollisionEnter2D(const eng::Collision2D& collision) override;
    void onTriggerEnter2D(eng::Collider2D& other) override;

    // The landing: what a first contact with "ground" does.
    void land();

private:
    void contact(eng::Collider2D* other);
    bool landed_ = false;
};
