#pragma once
// The bomb hero's grenade (on the template "bomb", with a 2D rigid body, kinematic in the template,
// and a collider). It flies under 2D physics pointing along its velocity; at its first contact
// with the collider named "ground" it leaves an "explode" effect and hurts every "enemy" collider
// in the square of half side BanKinhTanCong around it by `damage`, raised at start-up by a tenth
// per damage level of the bomb hero. Contacts with anything else are ignored; it reacts to a
// collision or a trigger contact alike and blows once even when two contacts arrive in one step.
#include "engine/core/Core.h"
#include "engine/physics2d/Rigidbody2D.h"

class grenade : public eng::Component {
public:
    eng::Ref<eng::GameObject> explode;  // the explosion template, the scene object "explode"
    float damage = 50;
    float BanKinhTanCong = 0.5f;        // half the side of the square blast area
    eng::Ref<eng::Rigidbody2D> rb;
    float rotationSpeed = 200;          // not used

    static void describe(eng::TypeBuilder<grenade>& t) {
        t.field("explode", &grenade::explode)
            .field("damage", &grenade::damage)
            .field("BanKinhTanCong", &grenade::BanKinhTanCong)
            .field("rb", &grenade::rb)
            .field("rotationSpeed", &grenade::rotationSpeed);
    }

    void start() override;
    void update() override;
    void onCollisionEnter2D(const eng::Collision2D& collision) override;
    void onTriggerEnter2D(eng::Collider2D& other) override;

    // What the first contact with "ground" does.
    void blast();

private:
    void contact(eng::Collider2D* other);
    bool blown_ = false;
};
