/*
 * Builds one pool per configured tag at start and serves spawn requests by tag. `Initialize` fills
 * in each `PoolEntity`, whose own `Init` then enters the tag in `poolDictionary`; `Spawn` reads
 * that record for the throttle and takes an effect from its entity. `TrySpawn` leads to the same
 * path through `Instance`, which is set only in `start`, so earlier calls get null.
 */
#include "game/shared/PoolManager.h"

#include <exception>

#include "engine/base/Log.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolEntity.h"

void PoolManager::describe(eng::TypeBuilder<PoolManager>& t) {
    t.field("poolEntity", &PoolManager::poolEntity).field("pools", &PoolManager::pools);
}

void PoolManager::start() {
    Instance = this;
    Initialize();
}

void PoolManager::Initialize() {
    // Without this a second run would find its tags taken and skip them.
    poolDictionary.clear();
    for (const Pool& entry : pools) {
        // This check and the next two come before any object is made, so an entry they skip leaves
        // nothing to clean up.
        if (poolDictionary.count(entry.tag)) {
            eng::Log::error("PoolManager: a second pool with tag " + entry.tag + "; skipped");
            continue;
        }
        if (entry.size < 1) {
            eng::Log::error("PoolManager: pool " + entry.tag + " has size " + std::to_string(entry.size) +
                            " (at least 1 needed); skipped");
            continue;
        }
        if (!entry.effectTemplate) {
            eng::Log::error("PoolManager: pool " + entry.tag + " has no effect template; skipped");
            continue;
        }
        PoolEntity* entity = nullptr;
        if (PoolEntity* tpl = poolEntity.get()) {
            if (eng::GameObject* copy = eng::instantiate(tpl->gameObject(), &transform(), false)) {
                // The copy's component that matches the template's.
                const auto& src = tpl->gameObject().components();
                // Matches by position in the component list, since one object may hold several
                // components of this type. No match leaves `entity` null, which is handled below.
                for (std::size_t i = 0; i < src.size() && i < copy->components().size(); ++i)
                    if (src[i] == tpl) entity = dynamic_cast<PoolEntity*>(copy->components()[i]);
            }
        } else {
            entity = eng::GameObject::create(entry.tag, &transform()).addComponent<PoolEntity>();
        }
        if (!entity) {
            eng::Log::error("PoolManager: no pool entity could be made for tag " + entry.tag + "; skipped");
            continue;
        }
        // `Init` reads the tag, template, size and manager, so all of them must be set before it
        // is called.
        entity->gameObject().setName(entry.tag);
        entity->effectTemplate = entry.effectTemplate;
        entity->poolManager = this;
        entity->size = entry.size;
        entity->tag = entry.tag;
        try {
            entity->Init();
        } catch (const std::exception& e) {
            eng::Log::error("PoolManager: pool " + entry.tag + " could not be built (" + e.what() + "); skipped");
            eng::destroy(entity->gameObject());
        }
    }
}

namespace {

// distance(a, b) < limit, taking the square root only near the limit: most spawns are far from
// the tag's last one.
bool closerThan(const eng::Vec3& a, const eng::Vec3& b, float limit) {
    // A tag whose minimum distance is 0 is therefore never throttled, whatever its minimum time.
    if (!(limit > 0)) return false;  // a distance is never below 0
    const eng::Vec3 d = a - b;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    // With limit 2, a squared distance above about 4.004 is refused without a root; 3.9 goes on to
    // the exact test and passes at about 1.97.
    if (squared > limit * limit * 1.001f) return false;  // clear of the rounding near the limit
    return eng::Vec3::distance(a, b) < limit;
}

}  // namespace

EffectLifeTime* PoolManager::Spawn(const std::string& tagPool, const eng::Vec3& position, const eng::Quat& rotation) {
    auto it = poolDictionary.find(tagPool);
    // An entity destroyed since the build reads as null and is treated like an unknown tag.
    PoolEntity* entity = it != poolDictionary.end() ? it->second.pool.get() : nullptr;
    if (!entity) {
        eng::Log::warning("Pool with tag " + tagPool + " doesn't exist.");
        return nullptr;
    }
    PoolCompoment& record = it->second;
    const float now = eng::Time::time();
    // With limits of 0.1 seconds and 1 unit, a spawn 0.05 seconds after the last is refused at 0.5
    // units but accepted at 3; after 0.2 seconds both are accepted.
    if (now - record.lastTime < record.minTimeNextSpawn && closerThan(position, record.lastPosition, record.minDistanceToSpawn))
        return nullptr;
    // Recorded before the copy is fetched, so a spawn that then fails to get one still counts for
    // the throttle.
    record.lastPosition = position;
    record.lastTime = now;

    // Placed here rather than first at the pool's own spot: the get callback then only switches it on.
    EffectLifeTime* effect = entity->Get(PoolEntity::Placement::ByCaller);
    if (!effect) return nullptr;
    // `Get` has already activated the effect, so its enable step ran before this placement and
    // must not rely on the new position.
    effect->transform().setPositionAndRotation(position, rotation);
    effect->gameObject().setActive(true);
    return effect;
}

// Callers must expect null even with a live manager: the tag may be unknown or throttled, or no
// copy could be made.
EffectLifeTime* PoolManager::TrySpawn(const std::string& tagPool, const eng::Vec3& position, const eng::Quat& rotation) {
    PoolManager* manager = Instance.get();
    if (!manager) {
        eng::Log::warning("PoolManager: no pool manager is running; " + tagPool + " not spawned");
        return nullptr;
    }
    return manager->Spawn(tagPool, position, rotation);
}
