/*
 * Gives an effect its deadline and its way back to the pool: enabling sets m_timer, update
 * compares it with the scaled clock, and ReturnPool runs the listeners before releasing to the
 * pool given by SetPool.
 */
#include "game/shared/EffectLifeTime.h"

#include "engine/base/Log.h"
#include "game/shared/PoolEntity.h"

void EffectLifeTime::describe(eng::TypeBuilder<EffectLifeTime>& t) {
    t.enumField("typeDestroy", &EffectLifeTime::typeDestroy,
                {{"Time", TypeDestroy::Time},
                 {"TimeAndHit", TypeDestroy::TimeAndHit},
                 {"Hit", TypeDestroy::Hit},
                 {"EndSound", TypeDestroy::EndSound},
                 {"Manual", TypeDestroy::Manual}})
        .field("DebugMode", &EffectLifeTime::DebugMode)
        .field("lifeTime", &EffectLifeTime::lifeTime)
        .field("onAwake", &EffectLifeTime::onAwake)
        .field("onEnable", &EffectLifeTime::onEnableEvent)
        .field("onReturn", &EffectLifeTime::onReturn)
        .field("minTimeNextSpawn", &EffectLifeTime::minTimeNextSpawn)
        .field("minDistanceToSpawn", &EffectLifeTime::minDistanceToSpawn)
        .field("m_timer", &EffectLifeTime::m_timer);
    t.handler("ReturnPool", &EffectLifeTime::ReturnPool);
    // The cast names the overload without arguments, so the handler stays unambiguous if Init
    // gains others.
    t.handler("Init", static_cast<void (EffectLifeTime::*)()>(&EffectLifeTime::Init));
}

bool EffectLifeTime::useTime() const {
    return typeDestroy == TypeDestroy::Time || typeDestroy == TypeDestroy::TimeAndHit;
}

void EffectLifeTime::SetPool(PoolEntity* pool) { m_pool = pool; }

void EffectLifeTime::awake() { onAwake.invoke(); }

void EffectLifeTime::onEnable() {
    // Enabled at time 10 with lifeTime 1, the effect expires on the first frame past 11, not at 11
    // itself.
    m_timer = eng::Time::time() + lifeTime;
    onEnableEvent.invoke();
}

void EffectLifeTime::update() {
    if (useTime() && eng::Time::time() > m_timer) ReturnPool();
}

void EffectLifeTime::ReturnPool() {
    if (!onReturn.empty()) {  // most effects have no return call
        // Taken before the listeners run, because afterwards it is the only way to tell whether
        // this object still exists.
        eng::Ref<EffectLifeTime> self(this);
        onReturn.invoke();
        if (!self) return;  // a call of onReturn destroyed the effect at once
    }
    if (DebugMode) eng::Log::info(" EffectLifeTime ReturnPool: " + gameObject().name());
    // Checked after the listeners, so one that has already made the effect inactive does not cause
    // a second release.
    if (!gameObject().activeSelf()) return;
    if (PoolEntity* pool = m_pool.get()) pool->Release(*this);
}
