// The enemy unit: the timed scan and the stand/walk decision, blows at the hit moment of the attack
// animation, hits and death (rewards paid once), the level's health raise, the left edge, draw
// order and death effects.
#include "engine/fx/ParticleSystem.h"
#include "game/battle/enemy/Thrower.h"
#include "game/battle/enemy/zombieLv1.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/PoolEntity.h"
#include "game/shared/PoolManager.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unittest;

namespace {

// In each lateUpdate, sends a lethal "hurt" to every object tagged "enemy" that is about to leave
// the scene at the end of this frame: a blow landing in the same frame as a unit's own departure.
class FinalBlow : public Component {
public:
    static void describe(TypeBuilder<FinalBlow>&) {}
    void lateUpdate() override {
        for (GameObject* e : GameObject::findGameObjectsWithTag("enemy"))
            if (e->destroyQueued()) eng::sendMessage(e, "hurt", 100000);
    }
};

class EnemyTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        registerComponent<FinalBlow>("FinalBlow");
    }
};

TEST_F(EnemyTest, ScanTakesTheNearestPlayerOnItsLeftBeyondTheMinimumDistance) {
    struct Case {
        const char* what;
        std::vector<float> playerOffsets;  // x of "Player" objects relative to the unit
        float detectDisMin;
        bool found;
        float enemyDis;  // unit x minus the x of the last candidate examined
    };
    const Case cases[] = {
        {"exactly at the unit's x", {0.0f}, 0, false, 0},
        {"inside the reach", {-0.1f}, 0, true, 0.1f},
        {"nearest of two", {-0.15f, -0.05f}, 0, true, 0.05f},
        {"beyond the reach", {-0.35f}, 0, false, 0},
        {"near one passed over", {-0.05f, -0.15f}, 0.1f, true, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::reset();
        auto& z = enemy<zombieLv1>({1, 0});
        z.useFSM = true;
        z.detectDisMin = c.detectDisMin;
        for (float dx : c.playerOffsets) target("p", {1 + dx, 0}, "Player");
        target("other", {0.95f, 0}, "enemy");  // nearer, but not a target of enemies
        EXPECT_EQ(z.TimMucTieu(), c.found);
        EXPECT_EQ(alive(z.cEnemy), c.found);
        if (c.found) {
            EXPECT_NEAR(z.enemyDis, c.enemyDis, 1e-5f);
        }
    }
}

TEST_F(EnemyTest, StandsWhileItHoldsATargetAndWalksOneScanAfterLosingIt) {
    auto& z = enemy<zombieLv1>({0, 0});
    GameObject& p = target("hero", {-0.3f, 0}, "Player");
    z.startMove();
    steps(1);
    EXPECT_TRUE(z.canmove);
    seconds(0.32f);  // walked 0.005 per step, then the first scan finds the hero
    EXPECT_FALSE(z.canmove);
    EXPECT_EQ(z.cEnemy.get(), &p);
    float standing = x(z);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(x(z), standing);

    // The hero steps out of reach but lives: one more scan standing, then walking.
    p.transform().setPosition(Vec3{-3, 0, 0});
    seconds(0.3f);
    EXPECT_FALSE(z.canmove);
    EXPECT_FALSE(z.cEnemy);
    seconds(0.3f);
    EXPECT_TRUE(z.canmove);
    EXPECT_LT(x(z), standing);
}

TEST_F(EnemyTest, ATargetDestroyedBetweenScansLetsItWalkAtTheNextScan) {
    auto& z = enemy<zombieLv1>({0, 0});
    GameObject& p = target("hero", {-0.15f, 0}, "Player");
    z.startMove();
    seconds(0.32f);
    ASSERT_FALSE(z.canmove);
    destroy(p);
    seconds(0.3f);
    EXPECT_TRUE(z.canmove);
}

TEST_F(EnemyTest, BlowsLandAtTheHitMomentOfTheAttackAnimation) {
    auto& z = enemy<zombieLv1>({0, 0});
    GameObject& p = target("hero", {-0.15f, 0}, "Player");
    z.startMove();
    seconds(0.32f);  // the scan set "attack"; the animation is entering its attack clip
    ASSERT_FALSE(z.canmove);
    EXPECT_TRUE(probe(p).hurts.empty()) << "the scan itself deals nothing";
    seconds(0.1f);
    EXPECT_TRUE(probe(p).hurts.empty()) << "the hit moment lies 0.25 s into the clip";
    seconds(0.3f);
    EXPECT_EQ(probe(p).hurts, std::vector<std::int32_t>{20});
    seconds(0.5f);
    EXPECT_EQ(probe(p).hurts, (std::vector<std::int32_t>{20, 20}));

    // An attack moment without a live target does nothing.
    auto& idle = enemy<zombieLv1>({5, 0});
    eng::sendMessage(idle.gameObject(), "attack");
    EXPECT_EQ(probe(p).hurts.size(), 2u);
}

TEST_F(EnemyTest, DeathPaysCoinsRageAndScoreOnceAndRefreshesTheTopBar) {
    GameObject& bar = GameObject::create("PanelTopBar");
    bar.addComponent<Probe>();
    auto& z = enemy<zombieLv1>({0, 0});
    steps(1);  // start-up: hp 60
    ASSERT_FLOAT_EQ(z.hp, 60);
    gd().coin = 5;
    Ref<GameObject> ref = &z.gameObject();

    // Both blows arrive in one frame; the first brings hp exactly to 0.
    eng::sendMessage(ref, "hurt", 60);
    eng::sendMessage(ref, "hurt", 60);
    EXPECT_TRUE(z.isDead);
    EXPECT_EQ(gd().coin, 15);
    EXPECT_EQ(gd().rage, 10);
    EXPECT_EQ(gd().enemyKilled, 1);
    EXPECT_EQ(gd().unitScore, 100);
    EXPECT_EQ(probe(bar).refreshes, 1);
    EXPECT_TRUE(alive(ref)) << "still there until the end of the frame";
    steps(1);
    EXPECT_FALSE(alive(ref));

    // An inactive top bar is not refreshed; the rewards are paid all the same.
    auto& z2 = enemy<zombieLv1>({0, 0});
    steps(1);
    bar.setActive(false);
    eng::sendMessage(z2.gameObject(), "hurt", 1000);
    EXPECT_EQ(gd().coin, 25);
    EXPECT_EQ(probe(bar).refreshes, 1);
}

TEST_F(EnemyTest, HitsWhileHiddenOrDeadAreIgnoredAndAZeroHitStillCounts) {
    auto& z = enemy<zombieLv1>({0, 0});
    steps(1);
    z.canAttack = false;
    eng::sendMessage(z.gameObject(), "hurt", 1000);
    EXPECT_FLOAT_EQ(z.hp, 60);
    EXPECT_FALSE(z.isHurt);

    z.canAttack = true;
    eng::sendMessage(z.gameObject(), "hurt", 0);
    EXPECT_TRUE(z.isHurt);
    EXPECT_TRUE(z.biTanCong());
    z.resetHurt();
    EXPECT_FALSE(z.biTanCong());
    EXPECT_FALSE(z.BiChet());
}

TEST_F(EnemyTest, HealthIsRaisedByHalfFromTheThirdLevelAfterTheKindsOwnValue) {
    struct Case {
        int level;
        float zombieHp, throwerHp;
    };
    for (const Case& c : {Case{0, 60, 80}, Case{1, 60, 80}, Case{2, 90, 120}, Case{5, 90, 120}}) {
        SCOPED_TRACE(c.level);
        Engine::reset();
        gd().cLevel = c.level;
        auto& z = enemy<zombieLv1>({0, 0});
        auto& t = enemy<Thrower>({1, 0});  // the thrower keeps the health it was given
        steps(1);
        EXPECT_FLOAT_EQ(z.hp, c.zombieHp);
        EXPECT_FLOAT_EQ(t.hp, c.throwerHp);
    }
}

TEST_F(EnemyTest, PastTheLeftEdgeItLeavesWithoutRewardEvenIfHitInTheSameFrame) {
    auto& z = enemy<zombieLv1>({-9.99f, 0});
    z.speed = -0.1f;
    GameObject::create("enemyhppbr").addComponent<FinalBlow>();
    Ref<GameObject> ref = &z.gameObject();
    z.startMove();
    gd().coin = 0;
    seconds(0.4f);
    EXPECT_FALSE(alive(ref));
    EXPECT_EQ(gd().coin, 0);
    EXPECT_EQ(gd().enemyKilled, 0);
}

TEST_F(EnemyTest, DrawOrderFollowsHeightForTheSpriteHurtEffectAndDeathEffect) {
    // A pool for the death effect.
    GameObject& poolsObj = GameObject::create("pools");
    GameObject& entity = GameObject::create("entity");
    entity.addComponent<PoolEntity>();
    GameObject& burst = GameObject::create("burstTemplate");
    burst.addComponent<ParticleSystem>();
    auto* life = burst.addComponent<EffectLifeTime>();
    life->minDistanceToSpawn = 0;
    burst.setActive(false);
    auto* pm = poolsObj.addComponent<PoolManager>();
    pm->poolEntity = entity.getComponent<PoolEntity>();
    pm->pools.push_back({"Destruction_air_green", life, 2});

    auto& z = enemy<zombieLv1>({0, -1.234f});
    GameObject& fx = GameObject::create("hurtEffect", &z.transform());
    GameObject& sparks = GameObject::create("sparks", &fx.transform());
    auto* ps = sparks.addComponent<ParticleSystem>();
    sparks.setActive(false);
    fx.setActive(false);
    z.hurtEffect = &fx;
    steps(1);
    EXPECT_EQ(z.sortingOrder, 1000123);
    EXPECT_EQ(z.sp->sortingOrder, 1000123);
    EXPECT_EQ(ps->sortingOrder, 1000123);

    // A hit shows the hurt effect for 0.15 s.
    eng::sendMessage(z.gameObject(), "hurt", 1);
    EXPECT_TRUE(fx.activeSelf());
    seconds(0.2f);
    EXPECT_FALSE(fx.activeSelf());

    eng::sendMessage(z.gameObject(), "hurt", 100);
    ParticleSystem* spawned = nullptr;
    for (auto* p : findObjectsOfType<ParticleSystem>())
        if (p->gameObject().name() != "sparks" && p != burst.getComponent<ParticleSystem>()) spawned = p;
    ASSERT_NE(spawned, nullptr) << "the death effect came from its pool";
    EXPECT_EQ(spawned->sortingOrder, 1000123);
    EXPECT_NEAR(spawned->transform().position().y, -1.234f + 0.5f, 1e-5f);
    EXPECT_EQ(warningsContaining("Pool with tag blood"), 1u) << "the blood tag has no pool here";
}

}  // namespace
