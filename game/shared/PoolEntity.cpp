/*
 * Lends out one tag's effects and takes them back, sorting out copies that were destroyed while
 * idle. `Init` must run first; until then `Get` and `Release` find no pool and refuse. Both work
 * through the engine pool, which calls back into the four methods at the end, and `placement_` and
 * `quiet_` tell those callbacks what the running call wants from them.
 */
#include "game/shared/PoolEntity.h"

#include <stdexcept>
#include <vector>

#include "engine/base/Log.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolManager.h"

void PoolEntity::describe(eng::TypeBuilder<PoolEntity>& t) {
    t.field("tag", &PoolEntity::tag)
        .field("effectTemplate", &PoolEntity::effectTemplate)
        .field("size", &PoolEntity::size)
        .field("poolManager", &PoolEntity::poolManager);
}

void PoolEntity::Init() {
    PoolManager* manager = poolManager.get();
    if (manager && manager->poolDictionary.count(tag))
        throw std::logic_error("a pool with tag " + tag + " already exists");
    // Built before the tag is entered, so a constructor that throws leaves no record in the
    // manager.
    pool = std::make_unique<EffectPool>(PoolHooks{this}, true, 10, size);
    if (!manager) return;
    PoolManager::PoolCompoment record;
    record.pool = this;
    // The limits are copied once, so later changes to the template don't reach the record. Without
    // a template both stay 0, which turns the throttle off.
    if (EffectLifeTime* tpl = effectTemplate.get()) {
        record.minTimeNextSpawn = tpl->minTimeNextSpawn;
        record.minDistanceToSpawn = tpl->minDistanceToSpawn;
    }
    manager->poolDictionary.emplace(tag, record);
}

EffectLifeTime* PoolEntity::Get(Placement placement) {
    if (!pool) return nullptr;
    // Resets the slot on every way out, exceptions included, so `ByCaller` never outlasts one
    // call.
    struct Restore {
        Placement& slot;
        ~Restore() { slot = Placement::AtPool; }
    } restore{placement_};
    placement_ = placement;
    for (;;) {
        // Read before `get`, which changes the count. It tells a dead idle copy (try again) from a
        // failed creation (stop, or the loop would never end). Two dead idle copies and no live
        // one take two passes, and the third makes a new copy.
        const bool fromIdle = pool->countInactive() > 0;
        eng::Ref<EffectLifeTime> got = pool->get();
        if (EffectLifeTime* e = got.get()) return e;
        if (!fromIdle) {  // a new copy could not be made
            pool->forget();
            return nullptr;
        }
        // A destroyed idle copy: dropped (no longer counted); try the next one.
        pool->forget();
    }
}

bool PoolEntity::Release(EffectLifeTime& effect) {
    if (!pool) return false;
    // Only a full idle list matters here: with size 3 and one dead copy among three, dropping it
    // leaves 2, so the returning effect fits.
    if (pool->countInactive() >= pool->maxSize()) dropDestroyedIdle();
    return pool->release(eng::Ref<EffectLifeTime>(&effect));
}

void PoolEntity::dropDestroyedIdle() {
    // Takes every idle copy out and puts the live ones back in their order, callbacks off.
    quiet_ = true;
    std::vector<eng::Ref<EffectLifeTime>> live;
    const int idle = pool->countInactive();
    for (int i = 0; i < idle; ++i) {
        eng::Ref<EffectLifeTime> r = pool->get();
        if (r) live.push_back(r);
        else pool->forget();
    }
    // The pool hands out the last copy put in first, so C, B, A taken out go back as A, B, C.
    for (auto it = live.rbegin(); it != live.rend(); ++it) pool->release(*it);
    quiet_ = false;
}

eng::Ref<EffectLifeTime> PoolEntity::CreateBullet() {
    EffectLifeTime* tpl = effectTemplate.get();
    if (!tpl) {
        eng::Log::error("PoolEntity " + tag + ": the effect template is missing; no copy made");
        return {};
    }
    EffectLifeTime* copy = eng::instantiate(*tpl, transform().position(), eng::Quat::identity());
    if (!copy) return {};
    // Set after the copy is made, so wake and enable steps that run during the making can't count
    // on this pool.
    copy->SetPool(this);
    return copy;
}

void PoolEntity::OnGetBullet(eng::Ref<EffectLifeTime>& bullet) {
    EffectLifeTime* b = bullet.get();
    if (quiet_ || !b) return;
    b->gameObject().setActive(true);
    if (placement_ == Placement::AtPool) b->transform().setPosition(transform().position());
}

void PoolEntity::OnReleaseBullet(eng::Ref<EffectLifeTime>& bullet) {
    EffectLifeTime* b = bullet.get();
    if (quiet_ || !b) return;
    b->gameObject().setActive(false);
}

void PoolEntity::OnDestroyBullet(eng::Ref<EffectLifeTime>& bullet) {
    if (EffectLifeTime* b = bullet.get()) eng::destroy(b->gameObject());
}
