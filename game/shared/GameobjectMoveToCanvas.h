#pragma once
// A pooled effect (a coin, a gift) that flies along a curve to `target`, grows and shrinks on the
// way, and on arrival spawns `impactEffect`, plays its feedback and returns to its pool.
//
// - Enable step: the base step; `t` = 0 and `centerPoint` drawn from 0.15..0.5.
// - Frame step: the base expiry; then `t` += `speed` × frame time; the control point sits at
//   `centerPoint` (clamped to 0..1) of the way from `startPoint` to `target`, moved by `radius` in x
//   and/or y (`useX`, `useY`); the new position is the quadratic curve from where the effect stands
//   now through the control point to `target` at `t`, and the scale the curve
//   (x, y, x) × (1, 1, 1) of `scaleMinMax` at `t`. The flight arrives (`HitTarget`) when it is
//   `distance` or less from `target`, or when `t` has reached 1, so a long frame never carries it
//   past its target and out of its pool.
// - HitTarget: spawns `impactEffect` (when not empty) at the flight's position and rotation, plays
//   `FeedbackPlayerEffect` (when set), raises the hub event "FeedBackManager" with
//   `OnHit_FeedBackName` (when not empty) and returns, whatever `typeDestroy` is.
// Points are in one space: screen pixels for flights that end on the screen, world units for one
// that ends in the world (see TessaryUtils' launches).
#include <string>

#include "engine/core/Core.h"
#include "game/shared/EffectLifeTime.h"

namespace eng {
class Camera;
class FeedbackPlayer;
}  // namespace eng

class GameobjectMoveToCanvas : public EffectLifeTime {
public:
    eng::Vec3 target{};
    eng::Ref<eng::Camera> camera;
    std::string impactEffect;
    float distanceThisFrame = 0.1f;
    float speed = 5;
    bool useX = true, useY = true;
    eng::Vec2 radiusMinMax{-200, 200};
    float radius = 100;
    float angle = 0;
    eng::Vec3 startPoint{};
    float t = 0;
    eng::Ref<eng::FeedbackPlayer> FeedbackPlayerEffect;
    float centerPoint = 0;
    float distance = 2;
    std::string OnHit_FeedBackName;
    eng::Vec2 scaleMinMax{1, 5};
    eng::Vec3 controlPoint{};

    static void describe(eng::TypeBuilder<GameobjectMoveToCanvas>& t);

    using EffectLifeTime::Init;
    void Init(const eng::Vec3& _startPoint, const eng::Vec3& _target, float _radius);
    void HitTarget();
    // (1 - t)² start + 2 (1 - t) t control + t² end; t is not clamped.
    static eng::Vec3 GetQuadraticCurvePoint(const eng::Vec3& start, const eng::Vec3& control, const eng::Vec3& end,
                                            float t);

    void onEnable() override;
    void update() override;
};
