#pragma once
// The base of every pooled effect (death bursts, splashes, flying coins, floating numbers, pooled
// sounds). An effect knows the pool that made it and puts itself back when its lifetime is over or
// when its kind decides (see the kinds derived from it).
//
// Steps, at the engine's moments:
// - wake (`awake`): invokes `onAwake`;
// - enable (`onEnable`, at creation when the template is active and at every spawn):
//   `m_timer` = now + `lifeTime`, then invokes the `onEnable` call list;
// - frame (`update`): the expiry check: with `typeDestroy` Time or TimeAndHit, the first frame whose
//   scaled time is greater than `m_timer` calls `ReturnPool`. The scaled clock stands still at time
//   scale 0, so a pause holds every effect.
// Kinds that replace the enable, frame or return step run the base step first.
//
// `ReturnPool` invokes `onReturn`, logs when `DebugMode` is set, and releases the effect to its pool
// only while its object is active: a second request for an idle effect releases nothing, so an
// effect goes back once per spawn. An effect with no pool (placed directly in a scene) stays active.
//
// The C++ member of the scene field "onEnable" is `onEnableEvent`: the name `onEnable` is the
// engine's enable callback.
#include <cstdint>

#include "engine/core/Core.h"

class PoolEntity;

class EffectLifeTime : public eng::Component {
public:
    enum class TypeDestroy : std::int32_t { Time = 0, TimeAndHit = 1, Hit = 2, EndSound = 3, Manual = 4 };

    TypeDestroy typeDestroy = TypeDestroy::Time;
    bool DebugMode = false;
    float lifeTime = 1;
    // The pool entity whose pool made this copy; empty for an effect that no pool made.
    eng::Ref<PoolEntity> m_pool;
    eng::CallList onAwake;
    eng::CallList onEnableEvent;  // scene field "onEnable"
    eng::CallList onReturn;
    // Spawn throttle of the pool made from this template.
    float minTimeNextSpawn = 0.2f;
    float minDistanceToSpawn = 0.2f;
    // The scaled time at which the effect expires.
    float m_timer = 0;

    static void describe(eng::TypeBuilder<EffectLifeTime>& t);

    // True for Time and TimeAndHit.
    bool useTime() const;
    void SetPool(PoolEntity* pool);

    virtual void Init() {}
    virtual void ReturnPool();

    void awake() override;
    void onEnable() override;
    void update() override;
};
