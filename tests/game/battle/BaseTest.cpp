// The player's base: damage, the bar, the blink, the fall (debris, "gameFailed" once, time scale),
// the lock, and the body debris of units.
#include "BattleTestSupport.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/physics2d/Physics2D.h"
#include "game/battle/Basement.h"
#include "game/battle/HeroPieces.h"
#include "game/battle/Zombiepieces.h"
#include "game/battle/houseCrisp.h"
#include "game/shared/SharedRegistry.h"

using namespace battletest;

namespace {

// The base, its HUD group and debris as the battle scene lays them out.
const char* kBaseScene = R"({"objects": [
  {"name": "music", "components": [{"type": "musicScript"}]},
  {"name": "Localization", "components": [{"type": "Localization", "languages": ["texts/English"]}]},
  {"name": "GameMain", "components": [{"type": "PanelProbe"}]},
  {"name": "feedback", "components": [{"type": "FeedBackManager", "FeedbackPlayers": [{"ref": "/feedback/Tuong Titan rung"}]}],
   "children": [{"name": "Tuong Titan rung", "components": [{"type": "FeedbackPlayer",
     "steps": [{"kind": "ShakeTransform", "duration": 0.3}]}]}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "househp", "components": [{"type": "RectTransform"}], "children": [
      {"name": "househppbr", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"type": "Filled"}}]},
      {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "label"}]}]}]},
  {"name": "basement", "transform": {"position": [-5, -1.5, 0]}, "components": [
    {"type": "SpriteRenderer"}, {"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "Basement"}],
   "children": [{"name": "housecover", "components": [{"type": "SpriteRenderer"}]},
                {"name": "houseDetect", "tag": "Player", "components": [{"type": "BoxCollider2D", "isTrigger": true}]}]},
  {"name": "holder", "transform": {"position": [30, 30, 0]}, "children": [
    {"name": "housedestroy", "components": [{"type": "houseCrisp", "enabled": false}], "children": [
      {"name": "p1", "transform": {"position": [0, 0, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p2", "transform": {"position": [0, 0.5, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p3", "transform": {"position": [0, 1, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p4", "transform": {"position": [0, 1.5, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p5", "transform": {"position": [0, 2, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p6", "transform": {"position": [0.5, 0, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p7", "transform": {"position": [0.5, 0.5, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p8", "transform": {"position": [0.5, 1, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p9", "transform": {"position": [0.5, 1.5, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]},
      {"name": "p10", "transform": {"position": [0.5, 2, 0]}, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [0.2, 0.2]}]}]}]}
]})";

// Loads the battle scene around one Basement and keeps handles to what a hit can change.
// baseObject_ is a Ref and reads as empty once the object is destroyed; base_, main_ and bar_ are
// raw pointers. A test must therefore not touch base_ after the frame in which the base falls.
class BaseTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Comes before the load because the scene creates its components by type name, and those
        // names must be registered by then.
        registerSharedOnce();
        auto r = eng::SceneManager::loadSceneFromJson(kBaseScene, "Game");
        ASSERT_TRUE(r) << r.error;
        // One frame lets the components start; Basement looks up its HUD and sprite references
        // there, and the tests rely on them.
        frames(1);
        base_ = eng::findObjectOfType<Basement>();
        ASSERT_NE(base_, nullptr);
        baseObject_ = &base_->gameObject();
        main_ = eng::GameObject::find("GameMain")->getComponent<PanelProbe>();
        bar_ = eng::GameObject::find("househppbr")->getComponent<eng::UIImage>();
    }
    static void registerSharedOnce();

    Basement* base_ = nullptr;
    eng::Ref<eng::GameObject> baseObject_;
    PanelProbe* main_ = nullptr;
    eng::UIImage* bar_ = nullptr;
};

}  // namespace

void BaseTest::registerSharedOnce() { registerSharedTypes(); }

TEST_F(BaseTest, StartFillsInTheHudAndTheLabel) {
    EXPECT_EQ(base_->hp, 5000);
    EXPECT_EQ(base_->houseHp.get(), bar_);
    EXPECT_EQ(base_->houseHpContainer.get(), eng::GameObject::find("househp"));
    EXPECT_EQ(base_->sp.get(), baseObject_->getComponent<eng::SpriteRenderer>());
    EXPECT_EQ(base_->sp2.get(), eng::GameObject::find("housecover")->getComponent<eng::SpriteRenderer>());
    // The scene's text is "label", so "Base" must have been written during start.
    EXPECT_EQ(eng::GameObject::find("househp/Text")->getComponent<eng::Text>()->text, "Base");
}

TEST_F(BaseTest, HitsTakeHealthShowItAndPlayTheFeedback) {
    auto* shake = eng::GameObject::find("Tuong Titan rung")->getComponent<eng::FeedbackPlayer>();
    eng::sendMessage(baseObject_, "hurt", std::int32_t(1000));
    eng::sendMessage(baseObject_, "hurt", std::int32_t(2000));
    // 5000 - 1000 - 2000 = 2000, and the bar shows the remaining share, 2000 / 5000 = 0.4.
    EXPECT_EQ(base_->hp, 2000);
    EXPECT_FLOAT_EQ(bar_->fillAmount(), 0.4f);
    EXPECT_TRUE(shake->isPlaying());

    // Zero damage, and any hit while the battle is decided, change nothing at all.
    frames(20);
    // The 20 frames before this take 0.33 s, longer than the 0.3 s shake and the ten blink steps
    // of 0.02 s. Any blink or shake seen below would thus come from the new hits.
    eng::sendMessage(baseObject_, "hurt", std::int32_t(0));
    GameData::getInstance().isLock = true;
    // 5000 would be fatal with 2000 health left, so the absence of "gameFailed" shows that isLock
    // stops the hit before the health is reduced.
    eng::sendMessage(baseObject_, "hurt", std::int32_t(5000));
    EXPECT_EQ(base_->hp, 2000);
    EXPECT_EQ(base_->canWhite, 0) << "no blink";
    EXPECT_FALSE(shake->isPlaying()) << "no feedback";
    EXPECT_EQ(main_->gameFails, 0);
}

TEST_F(BaseTest, BlinkAlternatesForTenStepsAndRestartsOnAHit) {
    auto grey = [&] { return base_->sp->color.r; };
    base_->hurt(10);
    // canWhite is the number of blink steps still to run, not a flag.
    EXPECT_EQ(base_->canWhite, 10);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        // One frame of 0.02 s is exactly one blink step, so each pass of the loop samples one
        // colour: grey on the first step, white on the second.
        seconds(0.02f);
        seen.push_back(grey());
        // The cover sprite has to follow the base's own sprite at every step, or the two would
        // flash out of time.
        EXPECT_EQ(base_->sp2->color, base_->sp->color);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0.5f, 1}));
    // Four of the ten steps are used up at this point. The hit sets the count back to 10; adding
    // to it would leave 6 + 10 - 10 = 6 steps after the wait below. Ten is even, so a blink that
    // begins on grey ends on white.
    base_->hurt(10);  // restarts at 10
    seconds(0.02f * 10);
    EXPECT_EQ(base_->canWhite, 0);
    EXPECT_EQ(grey(), 1.0f) << "ends on white";
    EXPECT_EQ(base_->sp->color.a, 1.0f);
}

TEST_F(BaseTest, TheBaseFallsBelowTwoOnceAndBurstsIntoDebris) {
    // 5000 - 4998 = 2, the lowest health at which the base stands; the next point of damage takes
    // it to 1 and fells it.
    base_->hurt(4998);
    EXPECT_EQ(base_->hp, 2);
    EXPECT_EQ(main_->gameFails, 0) << "2 health still stands";

    eng::Time::setTimeScale(3);  // the speed toggle
    // The Ref is taken before the fall so that the later destruction of the debris can be seen
    // through it.
    eng::Ref<eng::GameObject> debris = eng::GameObject::find("housedestroy");
    base_->hurt(1);
    // No frame has run since the hit: the message, the time scale, the body type and the debris
    // are all dealt with inside hurt itself.
    EXPECT_EQ(main_->gameFails, 1);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(baseObject_->getComponent<eng::Rigidbody2D>()->bodyType(), eng::RigidbodyType2D::Dynamic);
    // find does not return inactive objects, so an empty result stands for a hidden group here.
    EXPECT_FALSE(eng::GameObject::find("househp")) << "the health group hides";
    ASSERT_TRUE(debris);
    // The debris starts under "holder" at (30, 30). It is detached and placed where the base
    // stood, at (-5, -1.5).
    EXPECT_EQ(debris->transform().parent(), nullptr);
    EXPECT_EQ(debris->transform().position(), (eng::Vec3{-5, -1.5f, 0}));
    // houseCrisp is disabled in the scene, and enabling it is what leads to the burst in a later
    // frame.
    EXPECT_TRUE(debris->getComponent<houseCrisp>()->enabled());

    // More hits in the same frame: the base has fallen, nothing more happens.
    base_->hurt(100);
    eng::sendMessage(baseObject_, "hurt", std::int32_t(100));
    EXPECT_EQ(main_->gameFails, 1);
    // Health stays at 1, so hits on a fallen base are not even subtracted; otherwise each one
    // could report the failure again.
    EXPECT_EQ(base_->hp, 1);

    frames(1);
    // Destruction is deferred, which is why the extra hits above could still use base_. From here
    // on only the Ref may be asked.
    EXPECT_FALSE(baseObject_) << "the base's object goes at the end of the frame";
    // The burst: every piece dynamic and thrown upwards, sideways by the sign of its draw.
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        eng::Transform* p = debris->transform().find("p" + std::to_string(i));
        ASSERT_NE(p, nullptr);
        auto* body = p->gameObject().getComponent<eng::Rigidbody2D>();
        EXPECT_EQ(body->bodyType(), eng::RigidbodyType2D::Dynamic);
        // The direction is random, so only the size of the sideways speed is checked.
        EXPECT_GT(std::abs(body->velocity().x), 0.5f);
        EXPECT_GT(body->velocity().y, 2.0f);
    }
    EXPECT_TRUE(debris);
    // Slightly more than the 2 s lifetime, to allow for the step in which the removal happens.
    seconds(2.1f);
    EXPECT_FALSE(debris) << "the debris goes 2 s after its burst";
    EXPECT_EQ(main_->gameFails, 1);
}

TEST_F(BaseTest, HugeHitsDoNotWrapTheHealth) {
    // Damage is subtracted, so a negative hit heals: 5000 + 2147483648 exceeds int32 and is held
    // at INT32_MAX instead of turning negative.
    base_->hurt(INT32_MIN);  // a heal beyond the range
    EXPECT_EQ(base_->hp, INT32_MAX);
    // This hit alone brings the health from INT32_MAX to 0 and fells the base. The second finds it
    // already fallen and adds no further "gameFailed".
    base_->hurt(INT32_MAX);
    base_->hurt(INT32_MAX);
    EXPECT_LT(base_->hp, 2);
    EXPECT_EQ(main_->gameFails, 1);
}

// Does not use the fixture, so it installs the types itself and resets the engine at both ends to
// leave no objects to other tests.
TEST(BodyDebris, PiecesAreThrownByFixedOrRandomForces) {
    installOnce();
    eng::Engine::reset();
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "HeroPieces" : "Zombiepieces");
        eng::GameObject& body = eng::GameObject::create(kind == 0 ? "heroBody" : "zombieBody");
        for (int i = 1; i <= 5; ++i) {
            eng::GameObject& p = eng::GameObject::create("p" + std::to_string(i), &body.transform());
            p.transform().setLocalPosition({2.0f * static_cast<float>(i), 0, 0});
            // The pieces begin kinematic, so forces would not move them; explode has to make them
            // dynamic first, as checked below.
            p.addComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
            p.addComponent<eng::BoxCollider2D>();
            p.getComponent<eng::Rigidbody2D>()->setFreezeRotation(true);
        }
        eng::Ref<eng::GameObject> ref = &body;
        if (kind == 0) body.addComponent<HeroPieces>()->explode();
        else body.addComponent<Zombiepieces>()->explode();
        // Exactly one step: the velocity is converted back to a force below, and a second step
        // would add more gravity than the formula takes out.
        eng::Engine::runFrames(1, 0.02f);  // one physics step with the forces
        // Forces for p1 to p5. For HeroPieces fx is the exact value; for Zombiepieces it is the
        // lower end of a random range. The upward forces in fy are the same for both.
        const float fx[] = {0, -20, 20, 20, -20};
        const float fy[] = {200, 220, 300, 250, 300};
        for (int i = 0; i < 5; ++i) {
            auto* rb = body.transform().find("p" + std::to_string(i + 1))->gameObject().getComponent<eng::Rigidbody2D>();
            EXPECT_EQ(rb->bodyType(), eng::RigidbodyType2D::Dynamic);
            // velocity = force / mass * step (gravity adds -9.81 * step).
            float vx = rb->velocity().x / 0.02f;
            // With a mass of 1, p1's force of 200 gives 200 * 0.02 - 9.81 * 0.02 = 3.8038;
            // dividing by 0.02 and adding 9.81 gives 200 again.
            float vy = rb->velocity().y / 0.02f + 9.81f;
            if (kind == 0) EXPECT_NEAR(vx, fx[i], 0.5f);
            else EXPECT_TRUE(vx >= fx[i] - 0.5f && vx <= fx[i] + 39.5f) << vx;
            EXPECT_NEAR(vy, fy[i], 0.5f);
        }
        eng::Engine::runSeconds(2.1f, 0.02f);
        // The whole body object goes, not just its pieces; ref was taken before explode to see
        // this.
        EXPECT_FALSE(ref);
    }
    eng::Engine::reset();
}
