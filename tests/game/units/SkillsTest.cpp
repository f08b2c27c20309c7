// The rage skills and the wind: the tank's run, run-over and tap-to-fire, the plane's bombing run,
// the bomb's blast, and the wind's sweep, restarts and blows.
#include <set>

#include "engine/physics2d/Rigidbody2D.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/battle/Plane.h"
#include "game/battle/Tank.h"
#include "game/battle/TankFire.h"
#include "game/battle/Wind.h"
#include "game/battle/airBomb.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unittest;

namespace {

// Each test builds its lane from bare named objects, sends startMove or drops a bomb by hand, then
// counts physics steps and reads what the Probes recorded. Gravity is zero from UnitTest, so the
// movement seen comes from the skills or from a velocity set here.
class SkillsTest : public UnitTest {
protected:
    void SetUp() override {
        // The base set-up resets the engine and input, so input and the screen size are set up
        // after it.
        UnitTest::SetUp();
        Input::install();
        Screen::setSize(1280, 720);
    }
    void TearDown() override {
        // UnitTest does not restore the screen size, so it is done here to keep it from reaching
        // later tests.
        Screen::reset();
        UnitTest::TearDown();
    }

    static GameObject& place(const std::string& name, float x, float y = 0) {
        GameObject& g = GameObject::create(name);
        g.transform().setPosition(Vec3{x, y, 0});
        return g;
    }
    // The shell template: its behaviour off, so only clones cast.
    static GameObject& shellTemplate() {
        GameObject& s = place("tankfire", 0, 40);
        // Any order other than 0 would do: it lets the bomb test tell a shell that kept its order
        // from one set to 0.
        s.addComponent<SpriteRenderer>()->sortingOrder = 7;
        s.addComponent<TankFire>()->setEnabled(false);
        return s;
    }
    static Tank& tank(float x, float y) {
        GameObject& t = place("tank", x, y);
        addBox(t, {0.6f, 0.4f}, true);
        return *t.addComponent<Tank>();
    }
    // Matches the whole name, so "tankfire(Clone)" leaves out the template "tankfire". Only root
    // objects are searched, and those already destroyed are skipped.
    static std::vector<GameObject*> named(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* g : SceneManager::rootObjects())
            if (g->alive() && g->name() == name) out.push_back(g);
        return out;
    }
};

TEST_F(SkillsTest, TheTankRunsFromTheBaseToPastTheEnemyBaseAndHurtsTheBarUnlessDecided) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "decided" : "running");
        // SetUp runs once for both passes, so the second pass needs its own fresh engine and game
        // data.
        Engine::reset();
        GameData::destroyInstanceForTests();
        place("basement", -4);
        place("enemy", 4);
        GameObject& bar = place("enemyhppbr", 0);
        bar.addComponent<Probe>();
        Tank& t = tank(9, 0);
        // Both targets stand left of x -2, where the tank has not begun to sink, so its box passes
        // through each of them at y 0.
        GameObject& z = target("zombie", {-3, 0}, "enemy");
        GameObject& h = target("hero", {-2.5f, 0}, "Player");
        steps(1);
        gd().isLock = locked;
        eng::sendMessage(t.gameObject(), "startMove");
        // The start takes the tank from x 9 to the base's x; the end is the enemy base's x plus 1,
        // here 4 + 1 = 5.
        EXPECT_FLOAT_EQ(x(t), -4);
        EXPECT_FLOAT_EQ(t.endPos, 5);
        int n = 0;
        // The limit keeps a tank that never stops from hanging the test.
        while (t.canMove && n < 5000) {
            steps(1);
            ++n;
        }
        // From -4 to 5 is 9 units at 0.004 a step, about 2250 steps; the margin covers rounding
        // and the steps at either end.
        EXPECT_NEAR(n, 9 / 0.004f, 3);
        EXPECT_NEAR(x(t), 5 - 10, 0.01f) << "out of sight";
        EXPECT_NEAR(y(t), -1.5f, 0.0011f) << "it sank while right of x -2, down to -1.5";
        EXPECT_EQ(probe(bar).named, locked ? std::vector<std::string>{} : std::vector<std::string>{"tank"});
        // The boxes overlap from tank x -3.4 to -2.6, some 200 steps, yet only one blow may land.
        ASSERT_EQ(probe(z).hurts.size(), locked ? 0u : 1u) << "run over once";
        if (!locked) {
            EXPECT_GE(probe(z).hurts[0], 100);
            EXPECT_LT(probe(z).hurts[0], 300);
        }
        EXPECT_TRUE(probe(h).hurts.empty());
    }
}

TEST_F(SkillsTest, ATapOnTheRunningTankFiresOneShellAheadWhateverTheFrameRate) {
    place("basement", -4);
    place("enemy", 4);
    GameObject& cam = place("Main Camera", 0);
    cam.transform().setPosition(Vec3{0, 0, -10});
    cam.setTag("MainCamera");
    cam.addComponent<Camera>()->orthographicSize = 2;
    shellTemplate();
    Tank& t = tank(-4, 0);
    t.speed = 0;  // holds still so the shots land at known places
    GameObject& at2 = target("z2", {-2, 0.2f}, "enemy");
    GameObject& at3 = target("z3", {-1, 0.2f}, "enemy");
    steps(1);
    t.startMove();
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    auto tapAtWorld = [&](Vec3 w) {
        Vec3 s = camera->worldToScreenPoint(w);
        // Press and release arrive before the same frame, so the tank must notice a button that is
        // already up again.
        Input::injectMouseButton(0, true, s.x, s.y);
        Input::injectMouseButton(0, false, s.x, s.y);
    };
    // Counts both targets together, so the test does not depend on which of them a shell reaches.
    auto shots = [&] { return probe(at2).hurts.size() + probe(at3).hurts.size(); };

    tapAtWorld(Vec3{-4, 0, 0});
    // 0.06 s holds three steps of 0.02 s, so a press read anew in each step would fire three
    // shells.
    Engine::runFrame(0.06f);  // one frame, three physics steps
    steps(1);
    EXPECT_EQ(shots(), 1u);
    std::vector<std::int32_t> hits = probe(at2).hurts;
    hits.insert(hits.end(), probe(at3).hurts.begin(), probe(at3).hurts.end());
    EXPECT_EQ(hits, std::vector<std::int32_t>{500});
    EXPECT_TRUE(Log::contains("Clicked"));

    // A frame without a physics step keeps the press for the next step.
    tapAtWorld(Vec3{-4, 0.1f, 0});
    // 0.005 s is shorter than a physics step, so no shot can come yet and the press has to wait.
    Engine::runFrame(0.005f);
    EXPECT_EQ(shots(), 1u);
    steps(2);
    EXPECT_EQ(shots(), 2u);

    // Beside the tank: nothing.
    tapAtWorld(Vec3{-3, 1.5f, 0});
    steps(2);
    // The tank's box ends at x -3.7 and y 0.2, well short of the tap at (-3, 1.5).
    EXPECT_EQ(shots(), 2u);
    seconds(2.1f);
    EXPECT_TRUE(named("tankfire(Clone)").empty()) << "shells are gone 2 s after firing";
}

TEST_F(SkillsTest, ThePlaneDropsEvery25StepsTurnsAtItsLinesAndEndsAtItsThirdTurn) {
    // Bombs remove themselves when there is no base, and the drops could then not be collected.
    place("basement", -4);
    GameObject& bombT = place("airbomb", 0, 40);
    bombT.addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
    bombT.addComponent<airBomb>()->setEnabled(false);
    GameObject& p = place("plane", -5, 2);
    auto* plane = p.addComponent<Plane>();
    steps(1);
    eng::sendMessage(p, "startMove");

    // Bombs stay in the scene after their drop, so each is recorded only when first seen.
    std::set<GameObject*> seen;
    std::vector<float> dropX, dropScale;
    std::vector<int> dropStep;
    // Twelve drops are expected; stopping at 13 lets one too many show up in the size check.
    for (int i = 1; i <= 400 && dropX.size() < 13; ++i) {
        steps(1);
        for (GameObject* b : named("airbomb(Clone)"))
            if (seen.insert(b).second) {
                dropX.push_back(b->transform().position().x);
                dropScale.push_back(b->transform().localScale().x);
                dropStep.push_back(i);
            }
        // Checked after collecting, because the step that ends the run also drops a bomb.
        if (!plane->canmove) break;
    }
    // The plane flies 0.1 a step and drops before it moves: at step 25 it has made 24 moves, so -5
    // + 2.4 = -2.6. At step 100 it turns first, then drops at 4.9 with its scale flipped. The
    // third turn, at step 300, puts it back to -5 before the last drop.
    const std::vector<float> xs = {-2.6f, -0.1f, 2.4f, 4.9f, 2.4f, -0.1f, -2.6f, -5.1f, -2.6f, -0.1f, 2.4f, -5.0f};
    const std::vector<float> scales = {1, 1, 1, -1, -1, -1, -1, 1, 1, 1, 1, -1};
    ASSERT_EQ(dropX.size(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(dropX[i], xs[i], 1e-3f);
        EXPECT_EQ(dropScale[i], scales[i]);
        EXPECT_EQ(dropStep[i], 25 * static_cast<int>(i + 1));
    }
    EXPECT_FALSE(plane->canmove);
    EXPECT_NEAR(x(*plane), -5.1f, 1e-3f) << "reset, then one more step";
    EXPECT_LT(plane->speed, 0) << "the next run starts leftwards";
    auto* bomb = named("airbomb(Clone)").front()->getComponent<airBomb>();
    EXPECT_TRUE(bomb->enabled());
    // The template is kinematic and switched off, so the plane must have changed both on the clone
    // it dropped.
    EXPECT_EQ(bomb->getComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Dynamic);

    // Started again, the plane goes on from where it stands.
    eng::sendMessage(p, "startMove");
    steps(1);
    EXPECT_TRUE(plane->canmove);
    EXPECT_LT(x(*plane), -5.1f);
}

TEST_F(SkillsTest, ABombHitsTheEnemyUnderItTwiceAndRemovesItselfWithoutTheBase) {
    ground(0);
    shellTemplate();
    GameObject& bombT = place("airbomb", 0, 40);
    bombT.addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
    auto* c = bombT.addComponent<CircleCollider2D>();
    c->radius = 0.05f;
    c->isTrigger = true;
    bombT.addComponent<airBomb>()->setEnabled(false);
    // Does by hand what the plane does to a dropped bomb. Without gravity it falls a steady 0.1 a
    // step, so from y 1 it meets an enemy's top at 0.25 after about seven steps.
    auto drop = [&](float atX) {
        GameObject* b = instantiate(bombT, Vec3{atX, 1, 0}, Quat::identity());
        b->getComponent<airBomb>()->setEnabled(true);
        auto* rb = b->getComponent<Rigidbody2D>();
        rb->setBodyType(RigidbodyType2D::Dynamic);
        rb->setVelocity(Vec2{0, -5});
        return Ref<GameObject>(b);
    };

    Ref<GameObject> early = drop(0);
    // This must come before the basement is placed below, as the missing base is what is tested.
    steps(1);
    EXPECT_FALSE(alive(early)) << "no player's base: the bomb removes itself";

    place("basement", 0);
    GameObject& under = target("under", {0, 0.1f}, "enemy");
    GameObject& aside = target("aside", {1.0f, 0.1f}, "enemy");
    GameObject& farRight = target("farRight", {3, 0.1f}, "enemy");
    Ref<GameObject> b1 = drop(0);
    Ref<GameObject> b2 = drop(3);
    // Enough for both bombs to land, and short enough that their shells are still there to be
    // inspected.
    steps(15);
    EXPECT_FALSE(alive(b1));
    EXPECT_FALSE(alive(b2));
    EXPECT_EQ(probe(under).total(), 550) << "50 from the bomb, 500 from its shell";
    EXPECT_TRUE(probe(aside).hurts.empty());
    EXPECT_EQ(probe(farRight).total(), 550);
    auto shells = named("tankfire(Clone)");
    ASSERT_EQ(shells.size(), 2u);
    std::vector<int> orders;
    for (GameObject* s : shells) orders.push_back(s->getComponent<SpriteRenderer>()->sortingOrder);
    // Sorted so that the order in which the scene lists the shells does not matter: the one at x 0
    // gets 0, the one at x 3 keeps the template's 7.
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (std::vector<int>{0, 7})) << "a shell near the base draws at order 0";
    // With the 15 steps before, 1.6 s have passed since the drop, so these shells go sooner than
    // the 2 s allowed for the tank's.
    seconds(1.3f);
    EXPECT_TRUE(named("tankfire(Clone)").empty());
}

TEST_F(SkillsTest, TheWindSweepsLeftRestartsEarlyButNotLateAndHurtsPlayersItTouches) {
    GameObject& w = place("wind", 3);
    addBox(w, {0.3f, 1}, true);
    auto* wind = w.addComponent<Wind>();
    GameObject& h = target("hero", {0, 0}, "Player");
    GameObject& z = target("zombie", {1, 0}, "enemy");
    steps(1);
    EXPECT_FALSE(wind->canMove);

    eng::sendMessage(w, "startMove");
    steps(25);
    // The wind moves 0.02 a step: 25 steps cover 0.5, under the one unit within which a new start
    // is accepted. The 60 steps below cover 1.2, so that start is refused.
    EXPECT_NEAR(x(*wind), 2.5f, 1e-3f);
    eng::sendMessage(w, "startMove");  // within its first unit: starts over
    EXPECT_FLOAT_EQ(x(*wind), 3);
    steps(60);
    EXPECT_NEAR(x(*wind), 1.8f, 1e-3f);
    eng::sendMessage(w, "startMove");  // well under way: ignored
    EXPECT_NEAR(x(*wind), 1.8f, 1e-3f);

    int n = 0;
    while (wind->canMove && n < 1000) {
        steps(1);
        ++n;
    }
    EXPECT_LT(x(*wind), -5);
    // The sweep ends on the first step past -5, so it overshoots by about one step at most.
    EXPECT_GT(x(*wind), -5.03f);
    // The earlier, shorter runs stopped before reaching the hero. The full sweep overlaps it for
    // about 25 steps but strikes once.
    EXPECT_EQ(probe(h).hurts, std::vector<std::int32_t>{120});
    EXPECT_TRUE(probe(z).hurts.empty());

    // Idle at the end of its sweep, it still hurts a hero that walks into it.
    h.transform().setPosition(Vec3{-5, 0, 0});
    steps(2);
    // The second 120 comes from a new contact, since the wind itself no longer moves.
    EXPECT_EQ(probe(h).hurts, (std::vector<std::int32_t>{120, 120}));

    eng::sendMessage(w, "startMove");  // after the sweep: starts over
    EXPECT_FLOAT_EQ(x(*wind), 3);
    EXPECT_TRUE(wind->canMove);
}

}  // namespace
