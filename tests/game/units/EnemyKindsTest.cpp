// The seven enemy kinds: their paces and rewards, the wolf's leap, the thrower's throw and stone,
// the ghost's hiding, the exploder's blast and the giant's beam.
#include "engine/fx/LineRenderer.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/battle/enemy/Exploder.h"
#include "game/battle/enemy/Faster.h"
#include "game/battle/enemy/Gaint.h"
#include "game/battle/enemy/Ghoster.h"
#include "game/battle/enemy/JumpZombie.h"
#include "game/battle/enemy/Thrower.h"
#include "game/battle/enemy/zombieLv1.h"
#include "game/battle/stone_W.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unittest;

namespace {

// Fixture shared by the enemy kind tests. Most behaviour here is driven by the engine clock: a
// test builds units and targets, runs steps so that start-up and timers happen, then sends
// "attack" or "hurt" itself, so the outcome doesn't hang on a scan or an animation. Values that
// start-up reads or overwrites are therefore set or checked only after a first step.
class EnemyKindsTest : public UnitTest {
protected:
    // The stone template as the scene holds it: kinematic body, trigger collider, its behaviour
    // disabled so that only clones run.
    static GameObject& stoneTemplate() {
        GameObject& s = GameObject::create("stone");
        s.transform().setPosition(Vec3{0, 40, 0});
        s.addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
        auto* c = s.addComponent<CircleCollider2D>();
        c->radius = 0.05f;
        c->isTrigger = true;
        s.addComponent<stone_W>()->setEnabled(false);
        return s;
    }
    // Relies on instantiate naming a copy after its template plus "(Clone)". The result is null
    // when no copy exists, and it doesn't tell two copies apart, so a test must remove one copy
    // before it looks for the next.
    static GameObject* findClone(const std::string& name) { return GameObject::find(name + "(Clone)"); }
};

// Gives every kind the same function pointer type. enemy<T> returns the concrete type, so its
// instances could not share one table column; returning EnemyBase& here makes them
// interchangeable.
template <class T>
EnemyBase& make(Vec2 pos) {
    return UnitTest::enemy<T>(pos);
}

// The distance is fifty single steps of the kind's speed, for example 50 * -0.03 = -1.5 for
// JumpZombie. No target exists, so nothing makes a unit stand still on the way.
TEST_F(EnemyKindsTest, EachKindWalksAtItsPaceAndPaysItsRewardsWhenKilledByItsHealth) {
    struct Case {
        const char* kind;
        EnemyBase& (*make)(Vec2);
        float speed, hp;
        int coin, rage, score;
    };
    const Case cases[] = {
        {"zombieLv1", &make<zombieLv1>, -0.005f, 60, 10, 10, 100},
        {"Faster", &make<Faster>, -0.01f, 150, 20, 15, 150},
        {"JumpZombie", &make<JumpZombie>, -0.03f, 100, 50, 30, 200},
        {"Thrower", &make<Thrower>, -0.01f, 80, 80, 40, 300},
        {"Ghoster", &make<Ghoster>, -0.005f, 200, 100, 50, 500},
        {"Exploder", &make<Exploder>, -0.02f, 1200, 80, 40, 300},
        {"Gaint", &make<Gaint>, -0.004f, 2000, 300, 200, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Engine::reset();
        // Coins, rage and score live in a singleton that Engine::reset alone is not relied on to
        // clear. Without this line the rewards of earlier kinds would add up and the exact
        // comparisons below would fail.
        GameData::destroyInstanceForTests();
        EnemyBase& e = c.make({0, 0});
        Ref<GameObject> ref = &e.gameObject();
        e.startMove();
        steps(50);
        EXPECT_NEAR(x(e), 50 * c.speed, 1e-4f);
        // Leaves exactly one point of health, so the next hit of 1 proves that death comes at 0
        // and not below it. For zombieLv1 that is 59, then 1.
        eng::sendMessage(ref, "hurt", static_cast<std::int32_t>(c.hp) - 1);
        EXPECT_FALSE(e.isDead);
        eng::sendMessage(ref, "hurt", 1);
        EXPECT_TRUE(e.isDead);
        EXPECT_EQ(gd().coin, c.coin);
        EXPECT_EQ(gd().rage, c.rage);
        EXPECT_EQ(gd().unitScore, c.score);
    }
}

// The line lies somewhere between x -0.2, where the wolf leaps, and x -0.4, where it doesn't. The
// target stays at -1 throughout, so only the wolf's own position decides.
TEST_F(EnemyKindsTest, TheWolfLeapsOverTargetsRightOfTheLineAndFightsLeftOfIt) {
    GameObject& h = target("hero", {-1, 0}, "Player");
    auto& w = enemy<JumpZombie>({-0.2f, 0});
    w.useFSM = true;  // no walking or scans of its own: the test hands it its target
    steps(1);

    // A second round shows that a landed wolf can leap again. Position and target have to be set
    // anew, because a leap carries it 0.69 to the left and drops the target.
    for (int leap = 0; leap < 2; ++leap) {
        SCOPED_TRACE(leap);
        w.transform().setPosition(Vec3{-0.2f, 0, 0});
        w.cEnemy = &h;
        int jumpSteps = 0;
        float peak = 0;
        // Whether a leap starts is random per step. Ten misses in a row have a chance of
        // (10/99)^10, about one in ten billion, so the assertion after the loop is stable in
        // practice.
        for (int i = 0; i < 10 && !w.isJump; ++i) steps(1);  // 89 chances in 99 per step
        ASSERT_TRUE(w.isJump);
        EXPECT_FALSE(w.cEnemy) << "the target is dropped when the leap starts";
        float startX = x(w);
        // The height is sampled before each step, so the position left by the starting step counts
        // towards the peak too. The limit of 100 ends the loop if the wolf never lands.
        while (w.isJump && jumpSteps < 100) {
            peak = std::max(peak, y(w));
            steps(1);
            ++jumpSteps;
        }
        // The step that started the leap already moved it once.
        EXPECT_EQ(jumpSteps + 1, 23);
        EXPECT_NEAR(peak, 0.78f, 1e-4f);
        EXPECT_FLOAT_EQ(y(w), 0);
        // startX was read after the starting step had already moved the wolf by 0.03. The whole
        // leap is 23 * 0.03 = 0.69, of which 0.66 remains to be seen here.
        EXPECT_NEAR(startX - x(w), 0.69f - 0.03f, 1e-4f);
    }

    w.transform().setPosition(Vec3{-0.4f, 0, 0});
    w.cEnemy = &h;
    // A hundred steps at the odds above would almost surely have started a leap if one were
    // possible here, so standing still is no accident of chance.
    steps(100);
    EXPECT_FALSE(w.isJump);
    EXPECT_FLOAT_EQ(y(w), 0);
    EXPECT_TRUE(w.cEnemy);
}

// The sideways speed is the same for every distance and only the lift changes, up to its cap. For
// a distance of 1.5 the lift is 60 * 0.02 = 1.2; for 3.0 it is 120 capped to 100, giving 2.0. A
// negative distance counts by its size: 40 * 0.02 = 0.8.
TEST_F(EnemyKindsTest, TheThrowerLobsFlatterAtNearerTargets) {
    GameObject& stone = stoneTemplate();
    GameObject::create("dust");  // what a stone's start-up would look up
    struct Case {
        float enemyDis, vy;  // vy = min(|d * 40|, 100) * step / mass
    };
    for (const Case& c : {Case{1.5f, 1.2f}, Case{3.0f, 2.0f}, Case{-1.0f, 0.8f}}) {
        SCOPED_TRACE(c.enemyDis);
        auto& t = enemy<Thrower>({0, 0});
        GameObject& hand = GameObject::create("hand", &t.transform());
        hand.transform().setLocalPosition(Vec3{0, 0.3f, 0});
        t.pos = &hand.transform();
        // The thrower's start-up finds the stone template during this step, so the template has to
        // exist beforehand.
        steps(1);
        EXPECT_EQ(t.stone.get(), &stone);
        t.enemyDis = c.enemyDis;
        eng::sendMessage(t.gameObject(), "attack");  // no target held: it throws all the same
        GameObject* thrown = findClone("stone");
        ASSERT_NE(thrown, nullptr);
        EXPECT_TRUE(thrown->getComponent<stone_W>()->enabled());
        EXPECT_NEAR(thrown->transform().position().y, 0.3f, 1e-5f);
        auto* rb = thrown->getComponent<Rigidbody2D>();
        EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
        // The throw is a force, which becomes velocity only when physics runs. Reading the
        // velocity before this step would not show it.
        steps(1);
        EXPECT_NEAR(rb->velocity().x, -3.8f, 1e-3f);
        EXPECT_NEAR(rb->velocity().y, c.vy, 1e-3f);
        // Immediate removal matters: a stone still present in the next round could be returned by
        // findClone in place of the new one.
        destroyImmediate(thrown);
        destroyImmediate(&t.gameObject());
    }
    EXPECT_FALSE(stone.getComponent<stone_W>()->explode) << "the template never ran its own start-up";
}

TEST_F(EnemyKindsTest, AStoneBlowsOnTheGroundOnlyAndHurtsThePlayersBaseThroughItsDetector) {
    ground(0);
    GameObject& wall = GameObject::create("wall");
    wall.transform().setPosition(Vec3{0, 0.6f, 0});
    addBox(wall, {1, 0.1f});
    GameObject::create("dust");
    GameObject& hero = target("hero", {0.2f, 0.1f}, "Player");
    GameObject& far = target("farHero", {1.0f, 0.1f}, "Player");
    GameObject& other = target("zombie", {-0.1f, 0.1f}, "enemy");
    // The detector carries the "Player" tag and the collider but no probe; the probe sits on its
    // parent. A recorded hit therefore shows that the damage was passed on to the parent.
    GameObject& basement = GameObject::create("basement");
    basement.addComponent<Probe>();
    GameObject& detect = GameObject::create("houseDetect", &basement.transform());
    detect.setTag("Player");
    detect.transform().setPosition(Vec3{-0.2f, 0.1f, 0});
    addBox(detect);

    GameObject& s = stoneTemplate();
    // The copy inherits the template's disabled behaviour and kinematic body, so the test switches
    // both over, as the thrower does for the stones it throws.
    GameObject* thrown = instantiate(s, Vec3{0, 1, 0}, Quat::identity());
    thrown->getComponent<stone_W>()->setEnabled(true);
    auto* rb = thrown->getComponent<Rigidbody2D>();
    rb->setBodyType(RigidbodyType2D::Dynamic);
    // At 5 units per second a step covers about 0.1. Five steps take the stone from y 1 to about
    // 0.5, below the wall around 0.6, and the ten after that are more than enough to reach the
    // ground.
    rb->setVelocity(Vec2{0, -5});
    Ref<GameObject> ref = thrown;

    steps(5);  // through the wall: nothing
    EXPECT_TRUE(alive(ref));
    EXPECT_TRUE(probe(hero).hurts.empty());
    steps(10);
    EXPECT_FALSE(alive(ref));
    EXPECT_EQ(probe(hero).hurts, std::vector<std::int32_t>{50});
    EXPECT_EQ(probe(basement).hurts, std::vector<std::int32_t>{50}) << "the detector's hit goes to the base";
    EXPECT_TRUE(probe(far).hurts.empty());
    EXPECT_TRUE(probe(other).hurts.empty());
    Ref<GameObject> dust = findClone("dust");
    ASSERT_TRUE(alive(dust));
    seconds(1.3f);
    EXPECT_FALSE(alive(dust));
}

// Hiding changes several things together: sprite, tag, canAttack and speed, with a puff left
// behind. All but the puff must be restored on return, or the ghost would stay unhittable or too
// fast.
TEST_F(EnemyKindsTest, TheGhostHidesOneSecondAfterCrossingTheLineAndShowsAgainLater) {
    GameObject& base = GameObject::create("enemy");
    base.transform().setPosition(Vec3{3, 0, 0});
    GameObject& puffTemplate = GameObject::create("disappear");
    puffTemplate.addComponent<SpriteRenderer>();
    auto& g = enemy<Ghoster>({2.017f, 0});
    Ref<GameObject> ref = &g.gameObject();
    g.startMove();
    steps(2);  // at 2.002: not yet across x 2
    EXPECT_FALSE(g.dust);
    steps(1);  // this step reaches the line
    EXPECT_TRUE(g.dust);
    // The checks at 0.9 s and 1.1 s enclose the one second delay between reaching the line and
    // hiding.
    seconds(0.9f);
    EXPECT_TRUE(g.sp->enabled());

    seconds(0.2f);
    EXPECT_FALSE(g.sp->enabled());
    EXPECT_FALSE(g.canAttack);
    EXPECT_EQ(g.gameObject().tag(), "Untagged");
    EXPECT_FLOAT_EQ(g.speed, -0.02f);
    Ref<GameObject> puff = findClone("disappear");
    ASSERT_TRUE(alive(puff));
    EXPECT_EQ(puff->getComponent<SpriteRenderer>()->sortingOrder, g.sp->sortingOrder);

    // Untouchable and unseen while hidden: the health bar's final blow passes it by.
    for (GameObject* e : GameObject::findGameObjectsWithTag("enemy")) eng::sendMessage(e, "hurt", 100000);
    // The loop above reaches only objects still tagged "enemy". This message goes straight to the
    // ghost, so here canAttack being false is what has to stop the damage.
    eng::sendMessage(ref, "hurt", 100000);
    EXPECT_FALSE(g.isDead);
    seconds(1.1f);
    EXPECT_FALSE(alive(puff));

    // By now 0.9 + 0.2 + 1.1 + 3.0 = 5.2 s have passed since the line, or 4.2 s since hiding,
    // which is beyond the longer of the two possible waits.
    seconds(3.0f);  // 3 or 4 s after hiding
    EXPECT_TRUE(g.sp->enabled());
    EXPECT_TRUE(g.canAttack);
    EXPECT_EQ(g.gameObject().tag(), "enemy");
    EXPECT_FLOAT_EQ(g.speed, -0.005f);
}

TEST_F(EnemyKindsTest, AGhostStandingOnTheLineHidesOnce) {
    GameObject& base = GameObject::create("enemy");
    base.transform().setPosition(Vec3{3, 0, 0});
    auto& g = enemy<Ghoster>({2, 0});
    g.useFSM = true;  // stands where it is
    g.startMove();
    seconds(1.2f);
    EXPECT_EQ(g.gameObject().tag(), "Untagged");
    // This makes 6.2 s in all, later than the latest return at 1 + 4 = 5 s.
    seconds(5.0f);
    EXPECT_EQ(g.gameObject().tag(), "enemy");
    seconds(3.0f);
    EXPECT_EQ(g.gameObject().tag(), "enemy") << "no further hiding while it stays on the line";
}

// The blast hits objects tagged "Player" around the exploder, its own target included, so the
// target records two hits and a neighbour one. Other enemies in range are spared.
TEST_F(EnemyKindsTest, TheExploderBlowsAtItsFirstBlowFreezesAndLeavesWithoutReward) {
    auto& e = enemy<Exploder>({0, 0});
    GameObject& hero = target("hero", {-0.15f, 0}, "Player");
    GameObject& near = target("near", {0.25f, 0.05f}, "Player");
    GameObject& far = target("far", {-0.45f, 0}, "Player");
    GameObject& friendZ = target("zombie", {0.1f, 0}, "enemy");
    Ref<GameObject> ref = &e.gameObject();
    e.startMove();
    steps(1);
    e.cEnemy = &hero;
    int coin = gd().coin;

    eng::sendMessage(ref, "attack");
    EXPECT_TRUE(e.isOver);
    EXPECT_EQ(probe(hero).hurts, (std::vector<std::int32_t>{0, 200})) << "the blow itself is 0, the blast 200";
    EXPECT_EQ(probe(near).hurts, std::vector<std::int32_t>{200});
    EXPECT_TRUE(probe(far).hurts.empty());
    EXPECT_TRUE(probe(friendZ).hurts.empty());

    float frozen = x(e);
    seconds(1.0f);
    EXPECT_FLOAT_EQ(x(e), frozen);
    EXPECT_TRUE(alive(ref));
    eng::sendMessage(ref, "attack");  // another attack moment before it is gone blows again
    EXPECT_EQ(probe(near).hurts.size(), 2u);
    // This is 2.1 s after the first blow but only 1.1 s after the second, so the second one must
    // not have restarted the countdown.
    seconds(1.1f);
    EXPECT_FALSE(alive(ref)) << "gone 2 s after the first blow";
    EXPECT_EQ(gd().coin, coin);
    EXPECT_EQ(gd().enemyKilled, 0);
}

// Aiming and showing are separate: the end points follow the target while the beam is still
// hidden, and a blow switches on the line and the glow for about a second.
TEST_F(EnemyKindsTest, TheGiantAimsItsBeamAtTheTargetAndShowsItForASecondPerBlow) {
    auto& g = enemy<Gaint>({2, 0});
    GameObject& beam = GameObject::create("beam", &g.transform());
    auto* line = beam.addComponent<LineRenderer>();
    line->setEnabled(false);
    GameObject& eye = GameObject::create("eye", &g.transform());
    eye.transform().setLocalPosition(Vec3{-0.1f, 0.6f, 0});
    GameObject& glow = GameObject::create("glow", &g.transform());
    auto* glowSprite = glow.addComponent<SpriteRenderer>();
    glow.setActive(false);
    g.line = line;
    g.startPoint = &eye.transform();
    g.laser = glowSprite;

    auto& h = hero<HeroBase>({1, 0});
    GameObject& hit = GameObject::create("hurtEffect", &h.transform());
    hit.transform().setLocalPosition(Vec3{0, 0.4f, 0});
    h.hurtEffect = &hit;
    steps(1);
    EXPECT_EQ(line->sortingOrder, g.sortingOrder);
    EXPECT_EQ(glowSprite->sortingOrder, g.sortingOrder + 1);

    // No blow has been struck yet, so the end points checked next come from the ordinary update
    // alone: from the eye at y 0.6 to the hero's hurt effect at (1, 0.4).
    g.cEnemy = &h.gameObject();
    steps(1);
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_NEAR(line->getPosition(0).y, 0.6f, 1e-5f);
    EXPECT_NEAR(line->getPosition(1).x, 1.0f, 1e-5f);
    EXPECT_NEAR(line->getPosition(1).y, 0.4f, 1e-5f);

    float hp = h.hp;
    eng::sendMessage(g.gameObject(), "attack");
    EXPECT_FLOAT_EQ(h.hp, hp - 50);
    EXPECT_TRUE(line->enabled());
    EXPECT_TRUE(glow.activeSelf());
    seconds(1.1f);
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(glow.activeSelf());

    // A target that is not a hero (the player's base): two units above it.
    GameObject& base = target("houseDetect", {0.5f, -0.2f}, "Player");
    // The base stands at y -0.2, so the beam must end at -0.2 + 2 = 1.8.
    g.cEnemy = &base;
    steps(1);
    EXPECT_NEAR(line->getPosition(1).y, 1.8f, 1e-5f);

    // A hero without a hurt effect: logged once, the beam keeps its last aim.
    auto& bare = hero<HeroBase>({1.5f, 0});
    g.cEnemy = &bare.gameObject();
    // Clearing the log keeps earlier warnings out of the count. Three steps follow, so a warning
    // repeated on every update would show up as more than one.
    Log::clear();
    steps(3);
    EXPECT_EQ(warningsContaining("hurtEffect"), 1u);
    EXPECT_NEAR(line->getPosition(1).y, 1.8f, 1e-5f);
}

}  // namespace
