// Heroes: upgrade arithmetic from the stored levels, the scan ahead and the blow at the hit moment,
// arrival at the enemy base, death counted once; the bomb hero's throw, the grenade's flight and
// blast, and the saw hero's patrol.
#include "engine/physics2d/Rigidbody2D.h"
#include "game/battle/grenade.h"
#include "game/battle/hero/BladeMan.h"
#include "game/battle/hero/Bombman.h"
#include "game/battle/hero/Gunman.h"
#include "game/battle/hero/HeroPistolMan.h"
#include "game/battle/hero/Sawman.h"
#include "game/shared/FeedBackManager.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unittest;

namespace {

// In each lateUpdate, a lethal "hurt" to every "Player" object about to leave at the end of the
// frame.
class LateBlow : public Component {
public:
    static void describe(TypeBuilder<LateBlow>&) {}
    // Late update follows the ordinary updates, so a hero that queued its own removal in this
    // frame is still present and can be hit. Other "Player" objects may have nothing that handles
    // "hurt", hence the option that tolerates a missing receiver.
    void lateUpdate() override {
        for (GameObject* p : GameObject::findGameObjectsWithTag("Player"))
            if (p->destroyQueued()) eng::sendMessage(p, "hurt", 100000, SendMessageOptions::DontRequireReceiver);
    }
};

// Fixture for the hero tests. It registers LateBlow on top of the common set-up, and each test
// that makes a hero places an enemy base first. Bases at x 10 are out of reach in the time
// simulated, so arrival can't disturb a test about something else.
class HeroTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        registerComponent<LateBlow>("LateBlow");
    }
    // Only the name is set, not the tag "enemy", so the base marks a position without becoming a
    // target for the heroes' scans, which the tests feed with tagged objects.
    static GameObject& enemyBaseAt(float x) {
        GameObject& e = GameObject::create("enemy");
        e.transform().setPosition(Vec3{x, 0, 0});
        return e;
    }
};

// Returns the base class so that makers for all hero kinds share one function pointer type. The
// name is passed on because it decides whether upgrades apply.
template <class T>
HeroBase& makeHero(const std::string& name) {
    return UnitTest::hero<T>({0, 0}, name);
}

// The three stored levels are health, damage and speed, in that order, and each level adds a tenth
// of the kind's own value. Gunman with {2, 1, 3} goes from 150, 30 and 0.005 to 180, 33 and
// 0.0065. The speed level also quickens the body animation, here to 1.3.
TEST_F(HeroTest, StoredUpgradeLevelsRaiseHealthDamageAndSpeedByATenthPerLevel) {
    struct Case {
        const char* name;
        HeroBase& (*make)(const std::string&);
        float hp, damage, speed, animSpeed;
    };
    const Case cases[] = {
        {"new_blademan", &makeHero<BladeMan>, 132, 20, 0.005f, 1},
        {"new_pistolman", &makeHero<HeroPistolMan>, 120, 12, 0.005f, 1},
        {"new_bombman", &makeHero<Bombman>, 180, 0, 0.014f, 1.4f},
        {"new_gunman", &makeHero<Gunman>, 180, 33, 0.0065f, 1.3f},
        {"new_sawman", &makeHero<Sawman>, 800, 80, 0.016f, 1.6f},
        {"gunman", &makeHero<Gunman>, 150, 30, 0.005f, 1},  // a template keeps its kind's values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        enemyBaseAt(10);
        // The levels must be in place before the step below, since start-up applies them. Each
        // kind reads its own entry, and the differing values would expose a mix-up between kinds
        // or between the three levels.
        gd().hero0State = {1, 0, 0};
        gd().hero1State = {0, 2, 0};
        gd().hero2State = {0, 0, 4};
        gd().hero3State = {2, 1, 3};
        gd().hero4State = {6, 6, 6};
        HeroBase& h = c.make(c.name);
        steps(1);
        EXPECT_NEAR(h.hp, c.hp, 1e-3f);
        EXPECT_NEAR(h.damage, c.damage, 1e-4f);
        EXPECT_NEAR(h.speed, c.speed, 1e-6f);
        ASSERT_TRUE(h.bodyAnim);
        EXPECT_NEAR(h.bodyAnim->speed, c.animSpeed, 1e-5f);
    }
}

// The sign of the speed gives the side that is searched, and the stored distance is signed as
// well: negative for an enemy on the left.
TEST_F(HeroTest, ScansAheadInItsWalkingDirectionAndTakesAnEnemyEvenAtItsOwnX) {
    struct Case {
        const char* what;
        float speed, enemyX;
        bool found;
    };
    const Case cases[] = {
        {"ahead, walking right", 0.005f, 0.2f, true},
        {"behind, walking right", 0.005f, -0.3f, false},
        {"ahead, walking left", -0.005f, -0.2f, true},
        {"at its own x", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::reset();
        enemyBaseAt(10);
        auto& h = hero<HeroBase>({0, 0}, "new_x");
        h.speed = c.speed;
        GameObject& z = target("zombie", {c.enemyX, 0}, "enemy");
        // Stands nearer than the zombie in the two cases with an enemy ahead, so a scan that
        // ignored tags would pick it first.
        target("friend", {c.speed >= 0 ? 0.1f : -0.1f, 0}, "Player");  // not a target of heroes
        h.startMove();
        // Eleven steps, just enough for the first scan to happen.
        seconds(0.22f);
        EXPECT_EQ(h.cEnemy.get() == &z, c.found);
        EXPECT_EQ(h.canmove, !c.found);
        if (c.found) {
            // The hero walks until the scan finds something, so the distance is measured from
            // where it stopped rather than from x 0. Since it then stands still, its present
            // position is also the one the scan used.
            EXPECT_NEAR(h.enemyDis, c.enemyX - x(h), 1e-5f);
        } else {
            EXPECT_FLOAT_EQ(h.enemyDis, 0);
        }
    }
}

// Finding a target only stops the hero; damage waits for the hit moment of the attack clip. Once
// the target is gone, a later scan has to set the hero walking again.
TEST_F(HeroTest, StandsAtTheEnemyAndStrikesAtTheHitMomentUntilTheEnemyIsGone) {
    enemyBaseAt(10);
    auto& h = hero<Gunman>({0, 0}, "new_gunman");
    GameObject& z = target("zombie", {2.5f, 0}, "enemy");
    h.startMove();
    seconds(0.22f);
    ASSERT_FALSE(h.canmove);
    EXPECT_TRUE(probe(z).hurts.empty());
    seconds(0.5f);
    EXPECT_EQ(probe(z).hurts, std::vector<std::int32_t>{30});
    destroy(z);
    seconds(0.25f);
    EXPECT_TRUE(h.canmove);
}

// Arrival always scores 800, but the rest depends on the state. With no heroes counted, the
// counters, the bar and the top panel are left alone, so nPeople can't fall below zero. A decided
// level or a hidden bar suppresses only the hit on the bar.
TEST_F(HeroTest, ArrivalPastTheEnemyBaseLeavesAndCountsOnce) {
    struct Case {
        const char* what;
        int nPeople;
        bool locked, barActive;
        int nPeopleAfter, heroDied;
        bool barHurt;
        int refreshes;
    };
    const Case cases[] = {
        {"level running", 2, false, true, 1, 1, true, 1},
        {"level decided", 2, true, true, 1, 1, false, 1},
        {"no heroes counted", 0, false, true, 0, 0, false, 0},
        {"bar hidden", 2, false, false, 1, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::reset();
        // Score and deaths build up in this singleton, so each case needs a new one for its exact
        // totals.
        GameData::destroyInstanceForTests();
        enemyBaseAt(3);
        GameObject& bar = GameObject::create("enemyhppbr");
        bar.addComponent<Probe>();
        GameObject& top = GameObject::create("PanelTopBar");
        top.addComponent<Probe>();
        // Strikes the hero in the very frame it leaves. If that counted as a death too, heroDied
        // would be 2 and the score would exceed 800.
        GameObject::create("blow").addComponent<LateBlow>();
        auto& h = hero<Gunman>({2.99f, 0}, "new_gunman");
        Ref<GameObject> ref = &h.gameObject();
        gd().nPeople = c.nPeople;
        gd().isLock = c.locked;
        h.startMove();
        steps(1);
        // The bar is hidden only after the hero's first step, so it is present while start-up runs
        // and gone on arrival.
        bar.setActive(c.barActive);
        seconds(0.25f);
        EXPECT_FALSE(alive(ref));
        EXPECT_EQ(gd().nPeople, c.nPeopleAfter);
        EXPECT_EQ(gd().heroDied, c.heroDied);
        EXPECT_EQ(gd().unitScore, 800);
        // The bar receives the name of the arriving hero, so the probe records text here and not a
        // number.
        EXPECT_EQ(probe(bar).named, c.barHurt ? std::vector<std::string>{"new_gunman"} : std::vector<std::string>{});
        EXPECT_EQ(probe(top).refreshes, c.refreshes);
    }
}

// A blow of 120 equals the unraised health of BladeMan, so the first one kills exactly at 0 and
// the second reaches a hero that is dead but not yet removed. Every counter must move only once.
TEST_F(HeroTest, DeathByTwoBlowsInOneFrameCountsOnce) {
    enemyBaseAt(10);
    GameObject::create("PanelTopBar").addComponent<Probe>();
    GameObject::create("feedback").addComponent<FeedBackManager>();
    auto& h = hero<BladeMan>({0, 0}, "new_blademan");
    steps(1);
    gd().nPeople = 3;
    Ref<GameObject> ref = &h.gameObject();
    eng::sendMessage(ref, "hurt", 120);
    eng::sendMessage(ref, "hurt", 120);
    EXPECT_TRUE(h.isDead);
    EXPECT_EQ(gd().nPeople, 2);
    EXPECT_EQ(gd().heroDied, 1);
    EXPECT_EQ(gd().unitScore, 200);
    EXPECT_EQ(probe(*GameObject::find("PanelTopBar")).refreshes, 1);
    // The manager has no effect object to show, so each request leaves this log line. Counting the
    // line counts the requests.
    EXPECT_EQ(Log::count("    QuanDichGiamMau not found"), 1u) << "the death feedback was asked for once";
    steps(1);
    EXPECT_FALSE(alive(ref));
}

class GrenadeTest : public HeroTest {
protected:
    // The grenade template as the scene holds it: kinematic body, trigger collider, behaviour off.
    static GameObject& bombTemplate() {
        GameObject& b = GameObject::create("bomb");
        b.transform().setPosition(Vec3{0, 40, 0});
        b.addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
        auto* c = b.addComponent<CircleCollider2D>();
        c->radius = 0.05f;
        c->isTrigger = true;
        b.addComponent<grenade>()->setEnabled(false);
        return b;
    }
};

// The forward speed stays the same while the lift grows with distance up to a limit. At distance 1
// the lift is 40 * 0.02 = 0.8; at 3 it would be 120 but is capped at 100, giving 2.0.
TEST_F(GrenadeTest, TheBombHeroThrowsFlatterAtNearerTargets) {
    enemyBaseAt(10);
    bombTemplate();
    auto& b = hero<Bombman>({0, 0}, "new_bombman");
    GameObject& hand = GameObject::create("hand", &b.transform());
    hand.transform().setLocalPosition(Vec3{0.1f, 0.3f, 0});
    b.pos = &hand.transform();
    GameObject& z = target("zombie", {1, 0}, "enemy");
    steps(1);

    eng::sendMessage(b.gameObject(), "attack");
    EXPECT_EQ(GameObject::find("bomb(Clone)"), nullptr) << "no throw without a target";

    for (float d : {1.0f, 3.0f}) {
        SCOPED_TRACE(d);
        b.cEnemy = &z;
        b.enemyDis = d;
        eng::sendMessage(b.gameObject(), "attack");
        GameObject* g = GameObject::find("bomb(Clone)");
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->getComponent<grenade>()->enabled());
        auto* rb = g->getComponent<Rigidbody2D>();
        // The throwing force turns into velocity only in a physics step.
        steps(1);
        EXPECT_NEAR(rb->velocity().x, 3.8f, 1e-3f);                      // 190 for one step
        EXPECT_NEAR(rb->velocity().y, std::min(d * 40, 100.0f) * kStep, 1e-3f);  // 40 and 100
        // Removed at once, so that the search by name in the next round can find only the new
        // grenade.
        destroyImmediate(g);
    }
    // One entry per throw. The attack without a target, sent before the loop, added none.
    EXPECT_EQ(probe(z).hurts, (std::vector<std::int32_t>{0, 0})) << "its own blows do no harm";
}

// The grenade ignores enemies in flight and goes off at the ground, then hurts the enemies near
// that spot. The one at x 0.4 is within the blast and the one at 0.8 is not.
TEST_F(GrenadeTest, TheGrenadePointsAlongItsFlightAndBlastsTheEnemiesAroundItsLanding) {
    ground(0);
    GameObject::create("explode");
    gd().hero2State = {0, 3, 0};
    GameObject& over = target("passedOver", {0, 0.7f}, "enemy");  // in the flight path, not the ground
    GameObject& near = target("near", {0.4f, 0.1f}, "enemy");
    GameObject& twoBoxes = target("big", {-0.3f, 0.1f}, "enemy");
    // With a second collider on the same object, the blast finds it twice and delivers the damage
    // twice. A change that hit each object once would alter the harm done to large enemies.
    addBox(twoBoxes, {0.1f, 0.1f});
    GameObject& far = target("far", {0.8f, 0.1f}, "enemy");
    GameObject& hero = target("hero", {0.1f, 0.1f}, "Player");

    GameObject* g = instantiate(bombTemplate(), Vec3{0, 1, 0}, Quat::identity());
    auto* gr = g->getComponent<grenade>();
    gr->setEnabled(true);
    auto* rb = g->getComponent<Rigidbody2D>();
    rb->setBodyType(RigidbodyType2D::Dynamic);
    rb->setVelocity(Vec2{0, -5});
    Ref<GameObject> ref = g;
    steps(2);
    // The damage is raised in start-up, which has run by now: 50 * (1 + 3 * 0.1) = 65.
    EXPECT_FLOAT_EQ(gr->damage, 65) << "50 raised by a tenth per damage level (3)";
    // Straight down is 270 degrees when measured anticlockwise from the x axis.
    EXPECT_NEAR(g->transform().eulerAngles().z, 270, 1e-3f);
    // Six steps of about 0.1 bring the grenade from y 1 to about 0.4, past the enemy at 0.7.
    steps(4);
    EXPECT_TRUE(alive(ref)) << "an enemy in the way does not set it off";
    steps(10);
    EXPECT_FALSE(alive(ref));
    EXPECT_TRUE(probe(over).hurts.empty());
    EXPECT_EQ(probe(near).hurts, std::vector<std::int32_t>{65});
    EXPECT_EQ(probe(twoBoxes).hurts, (std::vector<std::int32_t>{65, 65})) << "once per collider";
    EXPECT_TRUE(probe(far).hurts.empty());
    EXPECT_TRUE(probe(hero).hurts.empty());
    Ref<GameObject> boom = GameObject::find("explode(Clone)");
    ASSERT_TRUE(alive(boom));
    seconds(1.3f);
    EXPECT_FALSE(alive(boom));
}

// At 0.01 per step, the way from 0 to 3 takes 300 steps and each full crossing of 5 units takes
// 500. The 1600 steps therefore contain three turns, and the fourth would come only near step
// 1800.
TEST_F(HeroTest, TheSawHeroPatrolsBetweenItsTurningPointsFacingWhereItWalks) {
    enemyBaseAt(10);
    gd().hero4State = {0, 0, 0};
    auto& s = hero<Sawman>({0, 0}, "new_sawman");
    s.startMove();
    float maxX = 0, minX = 0;
    std::vector<int> turnsAt;  // steps at which the walking direction changed
    // Starts at the hero's own walking speed to the right, so the first step isn't recorded as a
    // turn.
    float lastSpeed = 0.01f;
    for (int i = 0; i < 1600; ++i) {
        steps(1);
        maxX = std::max(maxX, x(s));
        minX = std::min(minX, x(s));
        if ((s.speed > 0) != (lastSpeed > 0)) turnsAt.push_back(i);
        lastSpeed = s.speed;
        EXPECT_EQ(s.transform().localScale().x, s.speed >= 0 ? 1.0f : -1.0f);
    }
    // Right to 3 (300 steps), back to -2 (500 more), right again.
    ASSERT_GE(turnsAt.size(), 3u);
    EXPECT_NEAR(turnsAt[0], 300, 2);
    EXPECT_NEAR(turnsAt[1], 800, 2);
    EXPECT_NEAR(turnsAt[2], 1300, 2);
    EXPECT_EQ(s.cn, 3);
    // The tolerance is a tenth of one step, so the hero has to turn at the limit and may not run a
    // whole step past it.
    EXPECT_LE(maxX, 3.0f + 1e-3f);
    EXPECT_GE(minX, -2.0f - 1e-3f);
}

}  // namespace
