#pragma once
// The scene's effect pools: one PoolEntity per editor-set entry of `pools`, keyed by tag, and the
// spawn operation every caller uses.
//
// At start the manager becomes `Instance` (the newest manager to have started; the handle reads as
// empty once that manager is destroyed) and builds its pools in list order: a copy of `poolEntity`
// under the manager's object, named after the tag. An entry whose tag is already taken, whose
// `size` is below 1 or that has no template is logged with its tag and skipped; the other entries
// still get their pools.
//
// `Spawn` throttles each tag: a spawn closer than the template's `minDistanceToSpawn` to the tag's
// last accepted spawn *and* sooner than `minTimeNextSpawn` after it (both strict) returns nothing
// and records nothing. A tag that has not spawned yet is measured against the origin and time 0.
//
// Code that spawns without holding a manager calls `TrySpawn`, which logs and returns nothing when
// there is no live `Instance`.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/StringMaps.h"
#include "engine/core/Core.h"

class EffectLifeTime;
class PoolEntity;

class PoolManager : public eng::Component {
public:
    struct Pool {
        std::string tag;
        eng::Ref<EffectLifeTime> effectTemplate;
        std::int32_t size = 0;
        static void describe(eng::RecordBuilder<Pool>& r) {
            r.field("tag", &Pool::tag).field("effectTemplate", &Pool::effectTemplate).field("size", &Pool::size);
        }
    };
    struct PoolCompoment {
        eng::Ref<PoolEntity> pool;  // the entity that holds the tag's pool
        float minTimeNextSpawn = 0;
        float minDistanceToSpawn = 0;
        // The tag's last accepted spawn (the origin and time 0 before the first), kept beside the
        // pool so a spawn looks its tag up once.
        eng::Vec3 lastPosition{};
        float lastTime = 0;
    };

    eng::Ref<PoolEntity> poolEntity;
    std::vector<Pool> pools;
    eng::SmallStringMap<PoolCompoment> poolDictionary;

    static inline eng::Ref<PoolManager> Instance;

    static void describe(eng::TypeBuilder<PoolManager>& t);

    void start() override;
    // Empties poolDictionary and builds one pool per entry of `pools`.
    void Initialize();

    // An active effect of the tag's pool at `position` and `rotation`, or null when no pool has the
    // tag (after the warning "Pool with tag <tag> doesn't exist.") or the spawn is throttled.
    EffectLifeTime* Spawn(const std::string& tagPool, const eng::Vec3& position, const eng::Quat& rotation);

    // Spawn through Instance; logs and returns null when there is no live manager.
    static EffectLifeTime* TrySpawn(const std::string& tagPool, const eng::Vec3& position, const eng::Quat& rotation);
};
