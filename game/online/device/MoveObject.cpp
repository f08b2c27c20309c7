/*
 * Slides the object along its own x axis while an arrow key is held, scaled by frame time; Up wins
 * when both are pressed.
 */
#include "game/online/device/MoveObject.h"

#include "engine/input/Input.h"

void MoveObject::update() {
    float dir = 0;
    if (eng::Input::getKey(eng::KeyCode::UpArrow)) dir = 1;
    else if (eng::Input::getKey(eng::KeyCode::DownArrow)) dir = -1;
    if (dir == 0) return;
    eng::Transform& t = transform();
    eng::Vec3 right = t.rotation() * eng::Vec3{1, 0, 0};
    float step = dir * moveSpeed * eng::Time::deltaTime();
    t.setPosition(t.position() + right * step);
}
