#pragma once
// One tag's pool of effects, made by the scene's PoolManager (a child object named after the tag).
//
// The pool is the engine's generic object pool with the double-release check on, default capacity
// 10 and at most `size` idle copies. Its four callbacks:
// - CreateBullet: a copy of `effectTemplate` at this object's position, no rotation, as a root of
//   the scene, whose `m_pool` is this entity (the copy wakes and enables while it is made when the
//   template is active);
// - OnGetBullet: activates the copy and moves it to this object's position;
// - OnReleaseBullet: deactivates it;
// - OnDestroyBullet: destroys it (at the end of the frame).
//
// Idle copies can be destroyed behind the pool's back (with a parent they were moved under, by
// scene code). `Get` skips and drops such copies and hands out a live one (making a fresh copy when
// none is left), and `Release` drops them before it decides whether the returning copy stays idle,
// so dead copies never take the place of live ones. A dropped copy leaves the pool's counts, so
// `countAll` and `countActive` always match the copies that exist.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/services/ObjectPool.h"

class EffectLifeTime;
class PoolManager;

class PoolEntity : public eng::Component {
public:
    // The pool's four callbacks, called directly (a spawn and a return each run one).
    struct PoolHooks {
        PoolEntity* owner;
        eng::Ref<EffectLifeTime> create() { return owner->CreateBullet(); }
        void onGet(eng::Ref<EffectLifeTime>& b) { owner->OnGetBullet(b); }
        void onRelease(eng::Ref<EffectLifeTime>& b) { owner->OnReleaseBullet(b); }
        void onDestroy(eng::Ref<EffectLifeTime>& b) { owner->OnDestroyBullet(b); }
    };
    using EffectPool = eng::ObjectPool<eng::Ref<EffectLifeTime>, PoolHooks>;

    std::string tag;
    eng::Ref<EffectLifeTime> effectTemplate;
    std::int32_t size = 0;
    eng::Ref<PoolManager> poolManager;
    std::unique_ptr<EffectPool> pool;

    static void describe(eng::TypeBuilder<PoolEntity>& t);

    // Builds the pool and enters the tag in the manager's poolDictionary. Throws
    // std::invalid_argument when `size` is below 1 (the pool could keep nothing) and
    // std::logic_error when the manager already has the tag.
    void Init();

    // Where the get callback leaves a copy it switches on: at this object's position, or where it
    // was, for a caller that places it at once (PoolManager::Spawn).
    enum class Placement { AtPool, ByCaller };
    // A live effect from the pool (activated by the get callback), or null when no copy can be made.
    EffectLifeTime* Get(Placement placement = Placement::AtPool);
    // Back into the pool (the release callback deactivates it); false when refused as a double
    // release or when there is no pool.
    bool Release(EffectLifeTime& effect);

    // The pool callbacks.
    eng::Ref<EffectLifeTime> CreateBullet();
    void OnGetBullet(eng::Ref<EffectLifeTime>& bullet);
    void OnReleaseBullet(eng::Ref<EffectLifeTime>& bullet);
    void OnDestroyBullet(eng::Ref<EffectLifeTime>& bullet);

    // Counts for tests and tools (0 without a pool): idle copies, copies in use, all copies.
    int countIdle() const { return pool ? pool->countInactive() : 0; }
    int countActive() const { return pool ? pool->countActive() : 0; }
    int countAll() const { return pool ? pool->countAll() : 0; }

private:
    void dropDestroyedIdle();
    bool quiet_ = false;  // callbacks off while idle copies are sorted
    Placement placement_ = Placement::AtPool;  // for the get callback, during Get
};
