/*
 * Drives the tank from "basement" to just past "enemy" and fires when it is tapped. startMove
 * places it and sets canMove; fixedUpdate then moves it until endPos, where it sends "hurt" to the
 * enemy's health object and ends the run. Presses are caught by latchPress and served by tapAt in
 * a physics step, while enemies touched on the way are hurt through the trigger callback.
 */
#include "game/battle/Tank.h"

#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/TankFire.h"
#include "game/battle/enemy/UnitScan.h"

using namespace eng;

void Tank::start() {
    Transform* smoke = transform().find("tanksmoke");
    fireanim = smoke ? smoke->gameObject().getComponent<Animator>() : nullptr;
    sp = getComponent<SpriteRenderer>();
}

void Tank::startMove() {
    GameObject* base = GameObject::find("basement");
    GameObject* enemy = GameObject::find("enemy");
    if (!base || !enemy) {
        Log::warning(std::string("Tank: no scene object \"") + (base ? "enemy" : "basement") +
                     "\"; the run is not started");
        return;
    }
    Vec3 p = transform().position();
    transform().setPosition(Vec3{base->transform().position().x, p.y, p.z});
    endPos = enemy->transform().position().x + 1;
    canMove = true;
    // Forgets a press left over from an earlier run, which would otherwise be served in this one.
    pressLatched_ = false;
    unitscan::playSfx("tank");
}

void Tank::latchPress() {
    // A press reads as down for the whole frame, and latchPress runs from both update and
    // fixedUpdate; the frame number keeps one press from counting twice.
    if (!canMove || latchedFrame_ == Time::frameCount()) return;
    if (!Input::getMouseButtonDown(0)) return;
    latchedFrame_ = Time::frameCount();
    pressLatched_ = true;
    pressPoint_ = Input::mousePosition();
}

void Tank::update() { latchPress(); }

void Tank::fixedUpdate() {
    if (!canMove) return;
    latchPress();
    transform().translate(Vec3{speed, 0, 0}, Space::World);
    Vec3 p = transform().position();
    // Past x -2 the tank sinks by 0.001 per step until y reaches -1.5.
    if (p.y > -1.5f && p.x > -2) transform().translate(Vec3{0, -0.001f, 0}, Space::World);
    if (transform().position().x > endPos) {
        transform().translate(Vec3{-10, 0, 0}, Space::World);
        canMove = false;
        // The lock suppresses the damage alone; the run still ends and its sound still stops.
        if (!GameData::getInstance().isLock) eng::sendMessage(GameObject::find("enemyhppbr"), "hurt", "tank");
        GameManager::getInstance().stopMusic("tank");
    }
    if (pressLatched_) {
        pressLatched_ = false;
        tapAt(pressPoint_);
    }
}

void Tank::tapAt(Vec2 screenPoint) {
    Log::info("Clicked");
    Camera* cam = Camera::main();
    if (!cam) {
        Log::warning("Tank: no main camera to read the tap");
        return;
    }
    Vec3 w = cam->screenToWorldPoint(Vec3{screenPoint.x, screenPoint.y, 0});
    bool onTank = false;
    // Looks through all colliders at the point, since another one may overlap the tank there.
    for (Collider2D* c : Physics2D::overlapPointAll(Vec2{w.x, w.y}))
        if (c->name() == "tank") onTank = true;
    if (!onTank) return;

    GameObject* shellTemplate = GameObject::find("tankfire");
    if (!shellTemplate) {
        Log::warning("Tank: no scene object \"tankfire\"; the shot is skipped");
    } else {
        Vec3 p = transform().position();
        // The integer draw gives 2 or 3, so the shell appears that many units ahead of the tank.
        float k = static_cast<float>(Random::Range(2, 4));
        if (GameObject* shell = instantiate(*shellTemplate, Vec3{p.x + k, p.y - 0.1f, p.z}, Quat::identity())) {
            if (auto* fire = shell->getComponent<TankFire>()) fire->setEnabled(true);
            destroy(shell, 2);
        }
    }
    if (fireanim) fireanim->setTrigger("fire");
    unitscan::playSfx("explosion");
}

void Tank::onTriggerEnter2D(Collider2D& other) {
    if (GameData::getInstance().isLock) return;
    if (!other.compareTag("enemy")) return;
    // The damage is 100 to 299, since the upper bound is exclusive.
    eng::sendMessage(other.gameObject(), "hurt", static_cast<std::int32_t>(Random::Range(100, 300)));
}
