// Effect pools: throttle, idle capacity, expiry, returns, set-up errors, destroyed idle copies.
#include <algorithm>
#include <functional>
#include <vector>

#include "SharedTestSupport.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolEntity.h"
#include "game/shared/PoolManager.h"

using namespace eng;
using sharedtest::advance;
using sharedtest::countRoots;

namespace {

// Steps a clock by hand to check what an effect pool hands out, refuses, keeps idle and drops.
// makePools builds a template and a manager, then runs one frame so that the manager starts and
// fills its dictionary; spawn and entity need that entry. The tests then spawn copies, return them
// and move time on, because the throttle and expiry depend on the clock and destruction waits for
// the end of a frame. The raw pointers here refer to objects owned by the engine, so a test that
// calls SetUp again must also call makePools again.
class PoolTest : public sharedtest::SharedTest {
protected:
    // An inactive template "spark" and a started manager with one pool "Spark" of `size`.
    PoolManager* makePools(int size, const std::function<void(EffectLifeTime&)>& configure = {}) {
        // Switched off before the effect component is added, so the effect is never live on the
        // template itself, while spawned copies do come out active.
        GameObject& tpl = GameObject::create("spark");
        tpl.setActive(false);
        templ = tpl.addComponent<EffectLifeTime>();
        // Runs before the manager starts and before a copy exists, so the pool and its copies see
        // the changed values.
        if (configure) configure(*templ);
        GameObject& m = GameObject::create("PoolManager");
        // Sits away from the origin on purpose: a spawn position wrongly taken as local to the
        // manager would land 50 units off in x and y.
        m.transform().setPosition({50, 50, 0});
        manager = m.addComponent<PoolManager>();
        manager->pools.push_back({"Spark", templ, size});
        // A frame of 0 s lets the manager start without moving the clock, so tests begin at time
        // 0.
        Engine::runFrame(0);  // start
        return manager;
    }
    EffectLifeTime* spawn(Vec3 at) { return manager->Spawn("Spark", at, Quat::identity()); }
    // at() throws if the tag has no entry, so this needs a started manager. The pointer does not
    // own the entity.
    PoolEntity* entity() { return manager->poolDictionary.at("Spark").pool.get(); }

    EffectLifeTime* templ = nullptr;
    PoolManager* manager = nullptr;
};

// A spawn is refused when it is both too near the last one and too soon after it; passing either
// test is enough. With the template's default limits, the cases place the distance limit and the
// time limit somewhere from 0.1 to 0.25.
TEST_F(PoolTest, ThrottleRefusesOnlySpawnsTooCloseAndTooSoon) {
    struct Case {
        const char* name;
        Vec3 second;
        float gap;
        bool spawns;
    } cases[] = {
        {"same point, 0.1 s later", {1, 0, 0}, 0.1f, false},
        {"0.1 away, 0.1 s later", {1.1f, 0, 0}, 0.1f, false},
        {"0.25 away, 0.1 s later", {1.25f, 0, 0}, 0.1f, true},
        {"same point, 0.25 s later", {1, 0, 0}, 0.25f, true},
        {"0.25 away in z, at once", {1, 0, 0.25f}, 0.0f, true},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, so the loop calls it again to give each case a
        // fresh clock, scene and pool.
        SetUp();
        // Manual keeps the first copy from expiring, so the throttle alone decides the result.
        makePools(10, [](EffectLifeTime& e) { e.typeDestroy = EffectLifeTime::TypeDestroy::Manual; });
        advance(1);
        ASSERT_NE(spawn({1, 0, 0}), nullptr) << c.name;
        // With a gap of 0 no frame runs, and both spawns happen at the same instant.
        if (c.gap > 0) Engine::runFrame(c.gap);
        EXPECT_EQ(spawn(c.second) != nullptr, c.spawns) << c.name;
    }
}

// A new pool's record starts at position (0,0,0) and time 0. At time 0, a spawn 0.1 from the
// origin is therefore refused, while one 0.3 away passes on distance.
TEST_F(PoolTest, FirstSpawnIsMeasuredAgainstOriginAndTimeZeroAndRefusalsRecordNothing) {
    makePools(10, [](EffectLifeTime& e) { e.typeDestroy = EffectLifeTime::TypeDestroy::Manual; });
    EXPECT_EQ(spawn({0.1f, 0, 0}), nullptr) << "near the origin at time 0";
    EXPECT_NE(spawn({0.3f, 0, 0}), nullptr) << "far enough from the origin";
    EXPECT_EQ(manager->poolDictionary.at("Spark").lastPosition, (Vec3{0.3f, 0, 0}));

    advance(1);
    ASSERT_NE(spawn({5, 0, 0}), nullptr);      // A at t = 1
    // 0.125 is exact in binary, so two such frames reach 1.25 without rounding. C is then 0.25 s
    // after A but just 0.125 s after B, and that difference shows which of them was recorded.
    Engine::runFrame(0.125f);
    EXPECT_EQ(spawn({5.1f, 0, 0}), nullptr);   // B at t = 1.125: refused
    EXPECT_EQ(manager->poolDictionary.at("Spark").lastPosition, (Vec3{5, 0, 0}));
    Engine::runFrame(0.125f);
    // C at t = 1.25, 0.1 from B: had B been recorded it would be refused; against A it passes.
    EXPECT_NE(spawn({5.2f, 0, 0}), nullptr);
    // A throttled spawn returns null without a warning; the warning is kept for unknown tags.
    EXPECT_FALSE(Log::containsPart("doesn't exist"));
}

TEST_F(PoolTest, SpawnPlacesAnActiveCopyAndAnUnknownTagWarns) {
    makePools(3);
    Quat turn = Quat::euler(0, 0, 90);
    EffectLifeTime* e = manager->Spawn("Spark", {4, 5, 0}, turn);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->gameObject().activeInHierarchy());
    EXPECT_EQ(e->transform().position(), (Vec3{4, 5, 0}));
    EXPECT_LT(Quat::angle(e->transform().rotation(), turn), 0.01f);
    EXPECT_EQ(e->transform().parent(), nullptr) << "copies are roots of the scene";
    EXPECT_EQ(e->m_pool.get(), entity());
    // The timer is a deadline, not a countdown: the current time plus the lifeTime of 1.
    EXPECT_FLOAT_EQ(e->m_timer, Time::time() + 1) << "the enable step ran";
    EXPECT_EQ(entity()->gameObject().name(), "Spark");
    // The pool's entity hangs under the manager, unlike the copies, which are scene roots.
    EXPECT_EQ(entity()->transform().parent(), &manager->transform());

    EXPECT_EQ(manager->Spawn("Nope", {9, 9, 0}, Quat::identity()), nullptr);
    EXPECT_EQ(Log::count("Pool with tag Nope doesn't exist."), 1u);
    EXPECT_FALSE(manager->poolDictionary.count("Nope")) << "an unknown tag records nothing";
}

TEST_F(PoolTest, PoolKeepsAtMostSizeIdleCopiesAndReusesTheNewestFirst) {
    makePools(3, [](EffectLifeTime& e) { e.typeDestroy = EffectLifeTime::TypeDestroy::Manual; });
    // A Ref turns empty once its object is destroyed, which a raw pointer could not show.
    std::vector<Ref<EffectLifeTime>> out;
    // Positions 10, 20, up to 50 are far enough apart to pass the throttle at a single instant.
    for (int i = 0; i < 5; ++i) out.emplace_back(spawn({float(10 * i + 10), 0, 0}));
    EXPECT_EQ(countRoots("spark(Clone)"), 5);
    // Copies 0, 1 and 2 fill the three idle places; 3 and 4 find the pool full and are destroyed.
    for (auto& e : out) e->ReturnPool();
    EXPECT_EQ(entity()->countIdle(), 3);
    Engine::runFrame(0);  // destruction is deferred to the end of the frame
    EXPECT_EQ(countRoots("spark(Clone)"), 3);
    EXPECT_TRUE(out[0] && out[1] && out[2]);
    EXPECT_FALSE(out[3] || out[4]);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(out[i]->gameObject().activeSelf());

    advance(1);
    // Idle copies work as a stack: 0, 1, 2 went in, so 2 is on top and no new copy is made.
    EffectLifeTime* again = spawn({100, 0, 0});
    EXPECT_EQ(again, out[2].get()) << "the most recently released copy comes back";
    EXPECT_EQ(countRoots("spark(Clone)"), 3);
}

TEST_F(PoolTest, TimedTypesExpireAfterLifeTimeAndTimeScaleZeroHoldsThem) {
    using T = EffectLifeTime::TypeDestroy;
    struct Case {
        T type;
        bool returns;
    } cases[] = {{T::Time, true}, {T::TimeAndHit, true}, {T::Hit, false}, {T::EndSound, false}, {T::Manual, false}};
    for (const Case& c : cases) {
        SetUp();
        makePools(3, [&](EffectLifeTime& e) { e.typeDestroy = c.type; });
        // Forty frames of 0.25 s add up to exactly 10, so a copy spawned now gets the deadline 11.
        advance(10, 0.25f);
        ASSERT_FLOAT_EQ(Time::time(), 10);
        EffectLifeTime* e = spawn({1, 1, 0});
        ASSERT_NE(e, nullptr);
        Time::setTimeScale(0);
        // Five real seconds pass while the scaled clock stays at 10, so the deadline does not come
        // nearer.
        advance(5);
        EXPECT_TRUE(e->gameObject().activeSelf()) << "paused: " << int(c.type);
        Time::setTimeScale(1);
        // Expiry needs a time strictly beyond the deadline: at 11 the copy is still active, and at
        // 11.25 the two timed types go back.
        advance(1);  // time 11: not yet past the timer
        ASSERT_FLOAT_EQ(Time::time(), 11);
        EXPECT_TRUE(e->gameObject().activeSelf()) << int(c.type);
        Engine::runFrame(0.25f);  // 11.25
        EXPECT_EQ(!e->gameObject().activeSelf(), c.returns) << int(c.type);
        EXPECT_EQ(entity()->countIdle(), c.returns ? 1 : 0);
    }
}

TEST_F(PoolTest, ReturnPoolTwiceRunsOnReturnTwiceAndReleasesOnce) {
    makePools(3, [](EffectLifeTime& e) {
        e.typeDestroy = EffectLifeTime::TypeDestroy::Manual;
        e.DebugMode = true;
    });
    EffectLifeTime* e = spawn({3, 0, 0});
    int returns = 0;
    e->onReturn.addListener([&] { ++returns; });
    e->ReturnPool();
    // The second call still runs the listeners and logs, but the copy is already back, so it never
    // reaches the pool's own check.
    e->ReturnPool();
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(Log::count(" EffectLifeTime ReturnPool: spark(Clone)"), 2u);
    EXPECT_EQ(entity()->countIdle(), 1);
    EXPECT_FALSE(Log::containsPart("already in the pool")) << "no double release reaches the pool";

    // Released directly while idle: the pool's check refuses it.
    EXPECT_FALSE(entity()->Release(*e));
    EXPECT_EQ(entity()->countIdle(), 1);
}

TEST_F(PoolTest, ManyIdleCopiesRefuseASecondReleaseAndComeBackOnceEach) {
    // More copies than the pool's double-release check has buckets: handles share them.
    makePools(100, [](EffectLifeTime& e) { e.typeDestroy = EffectLifeTime::TypeDestroy::Manual; });
    std::vector<EffectLifeTime*> out;
    for (int i = 0; i < 90; ++i) out.push_back(spawn({float(10 * i + 10), 0, 0}));
    // Calls Release directly, going round ReturnPool, so that the pool's check does the refusing
    // in the second loop. All 90 fit, as the pool holds 100.
    for (EffectLifeTime* e : out) ASSERT_TRUE(entity()->Release(*e));
    int refused = 0;
    for (EffectLifeTime* e : out) refused += entity()->Release(*e) ? 0 : 1;
    EXPECT_EQ(refused, 90);
    EXPECT_EQ(entity()->countIdle(), 90);

    advance(1);
    std::vector<EffectLifeTime*> again;
    for (int i = 0; i < 90; ++i) again.push_back(spawn({float(10 * i + 5), 0, 0}));
    // Sorting puts equal pointers side by side; unique then returns the end iterator exactly when
    // there is no repeat.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(std::unique(again.begin(), again.end()), again.end()) << "no copy handed out twice";
    EXPECT_EQ(entity()->countAll(), 90) << "all came from the idle copies";
    for (EffectLifeTime* e : again) EXPECT_TRUE(e->gameObject().activeSelf());
}

TEST_F(PoolTest, EffectWithoutPoolRunsOnReturnAndStaysActive) {
    GameObject& g = GameObject::create("loose");
    auto* e = g.addComponent<EffectLifeTime>();
    int returns = 0;
    e->onReturn.addListener([&] { ++returns; });
    advance(1.5f);  // lifeTime 1, type Time: expiry asks for a return every frame
    // The exact count depends on how many frames fall past the deadline, so the test asks for at
    // least one. With no pool to go to, the effect stays active.
    EXPECT_GT(returns, 0);
    EXPECT_TRUE(g.activeSelf());
}

TEST_F(PoolTest, ReusedCopyKeepsParentAndScale) {
    makePools(3, [](EffectLifeTime& e) { e.typeDestroy = EffectLifeTime::TypeDestroy::Manual; });
    GameObject& holder = GameObject::create("holder");
    holder.transform().setPosition({100, 0, 0});
    EffectLifeTime* e = spawn({1, 0, 0});
    // The holder stands at x = 100, so the final position check shows that Spawn sets a world
    // position: (7,8,0) is x = -93 in the holder's space.
    e->transform().setParent(&holder.transform(), true);
    e->transform().setLocalScale({2, 2, 2});
    e->ReturnPool();
    advance(1);
    EffectLifeTime* again = spawn({7, 8, 0});
    ASSERT_EQ(again, e);
    EXPECT_EQ(again->transform().parent(), &holder.transform());
    EXPECT_EQ(again->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(again->transform().position(), (Vec3{7, 8, 0}));
}

TEST_F(PoolTest, DestroyedIdleCopiesAreDroppedNotHandedOut) {
    makePools(1, [](EffectLifeTime& e) { e.typeDestroy = EffectLifeTime::TypeDestroy::Manual; });
    GameObject& holder = GameObject::create("holder");
    EffectLifeTime* a = spawn({1, 0, 0});
    EffectLifeTime* b = spawn({5, 0, 0});
    a->transform().setParent(&holder.transform());
    a->ReturnPool();  // idle, under the holder
    // Takes copy a along with its parent, behind the pool's back; the frame after it completes the
    // destruction.
    destroy(holder);
    Engine::runFrame(0);
    // The only idle slot holds a dead copy; a returning live copy must still be kept.
    Ref<EffectLifeTime> keep(b);
    // The pool's size is 1, so b can be kept only if the dead entry is dropped before the idle
    // places are counted.
    b->ReturnPool();
    Engine::runFrame(0);
    ASSERT_TRUE(keep);
    EXPECT_EQ(entity()->countIdle(), 1);
    EXPECT_EQ(entity()->countAll(), 1) << "the dropped copy no longer counts";
    advance(1);
    EffectLifeTime* c = spawn({9, 0, 0});
    EXPECT_EQ(c, keep.get());
    EXPECT_EQ(entity()->countActive(), 1);

    // With a dead copy on top of the idle list, a spawn makes a fresh one.
    GameObject& holder2 = GameObject::create("holder2");
    c->transform().setParent(&holder2.transform());
    c->ReturnPool();
    destroy(holder2);
    Engine::runFrame(0);
    advance(1);
    // The dead entry is taken off and uncounted before a new copy is made, which leaves countAll
    // at 1 and not 2.
    EffectLifeTime* d = spawn({20, 0, 0});
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->gameObject().activeInHierarchy());
    EXPECT_EQ(entity()->countAll(), 1) << "one copy exists: the fresh one";
    EXPECT_EQ(entity()->countActive(), 1);
    EXPECT_EQ(entity()->countIdle(), 0);
}

TEST_F(PoolTest, BadEntriesAreLoggedAndSkippedWhileTheOthersBuild) {
    GameObject& tpl = GameObject::create("tpl");
    tpl.setActive(false);
    auto* t = tpl.addComponent<EffectLifeTime>();
    GameObject& m = GameObject::create("PoolManager");
    manager = m.addComponent<PoolManager>();
    // Entries are handled one by one: the second A, the zero size and the missing template are
    // skipped with a log line, and B after them is still built.
    manager->pools = {{"A", t, 2}, {"A", t, 3}, {"Zero", t, 0}, {"NoTemplate", nullptr, 2}, {"B", t, 1}};
    Engine::runFrame(0);
    EXPECT_TRUE(manager->poolDictionary.count("A"));
    EXPECT_TRUE(manager->poolDictionary.count("B"));
    EXPECT_FALSE(manager->poolDictionary.count("Zero"));
    EXPECT_FALSE(manager->poolDictionary.count("NoTemplate"));
    EXPECT_EQ(manager->poolDictionary.at("A").pool->size, 2) << "the first entry of a tag keeps it";
    EXPECT_TRUE(Log::containsPart("second pool with tag A"));
    EXPECT_TRUE(Log::containsPart("pool Zero has size 0"));
    EXPECT_TRUE(Log::containsPart("pool NoTemplate has no effect template"));
    EXPECT_EQ(m.transform().childCount(), 2) << "no entity is left over for a skipped entry";
}

TEST_F(PoolTest, InstanceIsTheNewestStartedManagerAndEmptiesWhenItDies) {
    makePools(2);
    EXPECT_EQ(PoolManager::Instance.get(), manager);
    GameObject& second = GameObject::create("second");
    auto* m2 = second.addComponent<PoolManager>();
    EXPECT_EQ(PoolManager::Instance.get(), manager) << "not before it starts";
    Engine::runFrame(0);
    EXPECT_EQ(PoolManager::Instance.get(), m2);
    // Instance does not fall back to the first manager, although that one is still alive; it stays
    // empty, and TrySpawn then logs and returns null.
    destroy(second);
    Engine::runFrame(0);
    EXPECT_FALSE(PoolManager::Instance);
    EXPECT_EQ(PoolManager::TrySpawn("Spark", {1, 1, 0}, Quat::identity()), nullptr);
    EXPECT_TRUE(Log::containsPart("no pool manager is running; Spark not spawned"));
}

TEST_F(PoolTest, SceneDataNamesEveryField) {
    // The field names in this text are the contract with scene data. The name onEnable differs
    // from its C++ member, onEnableEvent, which is checked below.
    const char* json = R"({"objects": [
      {"name": "tpl", "active": false, "components": [{"type": "EffectLifeTime", "typeDestroy": "TimeAndHit",
        "lifeTime": 0.5, "DebugMode": true, "minTimeNextSpawn": 1, "minDistanceToSpawn": 3,
        "onAwake": [], "onEnable": [{"target": {"ref": "/counter"}, "method": "ReturnPool"}], "onReturn": []}]},
      {"name": "counter", "components": [{"type": "EffectLifeTime", "typeDestroy": "Manual"}]},
      {"name": "entity", "components": [{"type": "PoolEntity"}]},
      {"name": "Pools", "components": [{"type": "PoolManager", "poolEntity": {"ref": "/entity"},
        "pools": [{"tag": "hit", "effectTemplate": {"ref": "/tpl"}, "size": 2}]}]}]})";
    ASSERT_TRUE(SceneManager::loadSceneFromJson(json));
    Engine::runFrame(0);
    PoolManager* m = PoolManager::Instance.get();
    ASSERT_NE(m, nullptr);
    const auto& rec = m->poolDictionary.at("hit");
    EXPECT_FLOAT_EQ(rec.minTimeNextSpawn, 1);
    EXPECT_FLOAT_EQ(rec.minDistanceToSpawn, 3);
    // At time 0 this passes on distance, 10 against a minimum of 3. The later spawn is 1 away at
    // the same instant, below both limits, so it is refused.
    EffectLifeTime* e = m->Spawn("hit", {10, 0, 0}, Quat::identity());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->typeDestroy, EffectLifeTime::TypeDestroy::TimeAndHit);
    EXPECT_FLOAT_EQ(e->lifeTime, 0.5f);
    EXPECT_TRUE(e->DebugMode);
    ASSERT_EQ(e->onEnableEvent.entries().size(), 1u) << "the scene field onEnable";
    EXPECT_EQ(m->Spawn("hit", {10, 1, 0}, Quat::identity()), nullptr) << "the template's throttle";
}

}  // namespace
