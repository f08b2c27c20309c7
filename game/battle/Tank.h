#pragma once
// The tank rage skill (the scene object "tank"). Idle until sent "startMove"; then it drives from
// the player's base ("basement") to one unit past the enemy base ("enemy"), sinking a little while
// it is right of x -2, and at the end of its run jumps 10 units back out of sight and, unless the
// level is decided, sends "hurt" with "tank" to the enemy base's health bar "enemyhppbr". Every
// enemy that enters its trigger area is hurt by 100 to 299 (unless the level is decided), running
// or idle. While it runs, a tap on it fires a shell ("tankfire") 2 or 3 units ahead.
//
// Taps: a press of the pointer is latched once per frame (in the first physics step of its frame,
// or in the frame's update when the frame had no physics step) and consumed by one physics step,
// so one tap fires one shell whatever the frame rate. A start while the base or the enemy base is
// missing is logged and ignored.
#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/render/SpriteRenderer.h"

class Tank : public eng::Component {
public:
    float speed = 0.004f;                   // x step per physics step
    eng::Ref<eng::SpriteRenderer> sp;       // own sprite (not used further)
    eng::Ref<eng::Animator> fireanim;       // the animator of the child "tanksmoke" (trigger "fire")
    bool canMove = false;                   // a run is under way
    float endPos = 5;                       // x at which the run ends; set at each start

    static void describe(eng::TypeBuilder<Tank>& t) {
        t.field("speed", &Tank::speed)
            .field("sp", &Tank::sp)
            .field("fireanim", &Tank::fireanim)
            .field("canMove", &Tank::canMove)
            .field("endPos", &Tank::endPos);
        t.handler("startMove", &Tank::startMove);
    }

    void start() override;
    void startMove();
    void fixedUpdate() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;

    // The tap at a screen point (pixels, bottom-left origin): fires when the point is on the tank.
    void tapAt(eng::Vec2 screenPoint);

private:
    void latchPress();
    bool pressLatched_ = false;
    int latchedFrame_ = -1;
    eng::Vec2 pressPoint_;
};
