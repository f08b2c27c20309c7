#pragma once
// The plane's bomb (the template "airbomb", with a 2D rigid body, kinematic in the template, and a
// collider). A bomb made after the player's base has fallen removes itself at once. At its first
// contact with the collider named "ground" it leaves a shell ("tankfire", whose own start-up deals
// its 500 to the enemies above it) and hurts every "enemy" collider in a circle of radius 0.5 swept
// upward by `damage`; an enemy under a bomb thus takes 550. Other contacts are ignored.
#include "engine/core/Core.h"

class airBomb : public eng::Component {
public:
    eng::Ref<eng::GameObject> explode;  // the shell template, the scene object "tankfire"
    float damage = 50;
    eng::Vec3 basePos;                  // where the player's base stood when the bomb started

    static constexpr float kRadius = 0.5f;

    static void describe(eng::TypeBuilder<airBomb>& t) {
        t.field("explode", &airBomb::explode).field("damage", &airBomb::damage).field("basePos", &airBomb::basePos);
    }

    void start() override;
    void onCollisionEnter2D(const eng::Collision2D& collision) override;
    void onTriggerEnter2D(eng::Collider2D& other) override;

    void blast();

private:
    void contact(eng::Collider2D* other);
    bool blown_ = false;
};
