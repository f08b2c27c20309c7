/*
 * Turns the object a little each frame around one chosen local axis while the active flag is set.
 */
#include "game/shared/RotateObject.h"

void RotateObject::describe(eng::TypeBuilder<RotateObject>& t) {
    // The axis is described by name, so these strings must match the ones used in scene data.
    t.enumField("type", &RotateObject::type,
                {{"RotateX", rotateType::RotateX}, {"RotateY", rotateType::RotateY}, {"RotateZ", rotateType::RotateZ}})
        .field("speed", &RotateObject::speed)
        .field("active", &RotateObject::active);
    t.handler("setActive", &RotateObject::setActive);
}

void RotateObject::setActive() { active = true; }

void RotateObject::update() {
    if (!active) return;
    // Scaling by frame time keeps the speed independent of frame rate: 10 degrees per second over
    // a 0.02 s frame is 0.2 degrees.
    const float deg = speed * eng::Time::deltaTime();
    switch (type) {
        case rotateType::RotateX: transform().rotate({deg, 0, 0}, eng::Space::Self); break;
        case rotateType::RotateY: transform().rotate({0, deg, 0}, eng::Space::Self); break;
        case rotateType::RotateZ: transform().rotate({0, 0, deg}, eng::Space::Self); break;
        // A value outside the three axes leaves the object still.
        default: break;
    }
}
