/*
 * Carries a pooled effect to its target a step per frame and ends the flight by handing the effect
 * back to its pool. Activation runs `onEnable`, which resets the progress and draws a new bend;
 * the caller then gives both end points and the radius through `Init`, and `update` moves and
 * scales the effect until it calls `HitTarget`. `onEnable` leaves the `Init` values alone, so a
 * reused copy holds the previous flight's points until `Init` runs again.
 */
#include "game/shared/GameobjectMoveToCanvas.h"

#include "engine/base/Random.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/render/Camera.h"
#include "engine/services/EventHub.h"
#include "game/shared/PoolManager.h"

void GameobjectMoveToCanvas::describe(eng::TypeBuilder<GameobjectMoveToCanvas>& t) {
    t.base<EffectLifeTime>();
    t.field("target", &GameobjectMoveToCanvas::target)
        .field("camera", &GameobjectMoveToCanvas::camera)
        .field("impactEffect", &GameobjectMoveToCanvas::impactEffect)
        .field("distanceThisFrame", &GameobjectMoveToCanvas::distanceThisFrame)
        .field("speed", &GameobjectMoveToCanvas::speed)
        .field("useX", &GameobjectMoveToCanvas::useX)
        .field("useY", &GameobjectMoveToCanvas::useY)
        .field("radiusMinMax", &GameobjectMoveToCanvas::radiusMinMax)
        .field("radius", &GameobjectMoveToCanvas::radius)
        .field("angle", &GameobjectMoveToCanvas::angle)
        .field("startPoint", &GameobjectMoveToCanvas::startPoint)
        .field("t", &GameobjectMoveToCanvas::t)
        .field("FeedbackPlayerEffect", &GameobjectMoveToCanvas::FeedbackPlayerEffect)
        .field("centerPoint", &GameobjectMoveToCanvas::centerPoint)
        .field("distance", &GameobjectMoveToCanvas::distance)
        .field("OnHit_FeedBackName", &GameobjectMoveToCanvas::OnHit_FeedBackName)
        .field("scaleMinMax", &GameobjectMoveToCanvas::scaleMinMax)
        .field("controlPoint", &GameobjectMoveToCanvas::controlPoint);
    t.handler("HitTarget", &GameobjectMoveToCanvas::HitTarget);
}

void GameobjectMoveToCanvas::Init(const eng::Vec3& _startPoint, const eng::Vec3& _target, float _radius) {
    radius = _radius;
    startPoint = _startPoint;
    target = _target;
}

eng::Vec3 GameobjectMoveToCanvas::GetQuadraticCurvePoint(const eng::Vec3& start, const eng::Vec3& control,
                                                         const eng::Vec3& end, float t) {
    // The three weights sum to 1: t = 0 gives `start`, t = 1 gives `end`, and t = 0.5 weighs them
    // 0.25, 0.5 and 0.25.
    const float u = 1 - t;
    return start * (u * u) + control * (2 * u * t) + end * (t * t);
}

void GameobjectMoveToCanvas::onEnable() {
    EffectLifeTime::onEnable();
    t = 0;
    centerPoint = eng::Random::Range(0.15f, 0.5f);
}

void GameobjectMoveToCanvas::update() {
    EffectLifeTime::update();
    // Going on here would move an effect that is back in its pool, and could return it a second
    // time.
    if (!gameObject().activeSelf()) return;  // returned by its expiry
    // `speed` is progress per second, not distance: at 5 a flight lasts at most 0.2 seconds,
    // however far the target is.
    t += speed * eng::Time::deltaTime();
    // At t = 1 the curve ends on the target; a long frame that carries t past 1 lands the flight
    // there instead of beyond it (position, impact and scale as at t = 1).
    const bool forced = t >= 1;
    if (forced) t = 1;
    const float c = eng::math::clamp01(centerPoint);
    // With x from 0 to 100, c = 0.25 and radius 100, the control point's x is 25 + 100 = 125.
    controlPoint = startPoint + (target - startPoint) * c;
    if (useX) controlPoint.x += radius;
    if (useY) controlPoint.y += radius;
    // The curve starts at the current position, not at `startPoint`, so the steps build on each
    // other; `startPoint` only shapes the control point.
    const eng::Vec3 position = GetQuadraticCurvePoint(transform().position(), controlPoint, target, t);
    transform().setPosition(position);
    const eng::Vec3 lo = eng::Vec3::one() * scaleMinMax.x;
    const eng::Vec3 hi = eng::Vec3::one() * scaleMinMax.y;
    // The peak comes at t = 0.5 and lies halfway between the two scales: 1 and 5 give 3, not 5.
    transform().setLocalScale(GetQuadraticCurvePoint(lo, hi, lo, t));
    if (forced || eng::Vec3::distance(position, target) <= distance) HitTarget();
}

void GameobjectMoveToCanvas::HitTarget() {
    if (!impactEffect.empty())
        PoolManager::TrySpawn(impactEffect, transform().position(), transform().rotation());
    if (eng::FeedbackPlayer* player = FeedbackPlayerEffect.get()) player->play();
    if (!OnHit_FeedBackName.empty()) eng::EventHub::get().raise("FeedBackManager", OnHit_FeedBackName);
    // Last, so that the impact and the feedback above start while the effect still stands at its
    // point of arrival.
    ReturnPool();
}
