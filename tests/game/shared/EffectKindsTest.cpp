// Pooled effect kinds and the flying-effect launches: the flight's curve, arrival and hand-offs,
// floating numbers' growth and icons, pooled sounds' delayed start, event and end.
#include <filesystem>
#include <fstream>
#include <vector>

#include "SharedTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Paths.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UIImage.h"
#include "game/shared/FloatTextPool.h"
#include "game/shared/GameobjectMoveToCanvas.h"
#include "game/shared/PoolEntity.h"
#include "game/shared/PoolFolowTarget.h"
#include "game/shared/PoolManager.h"
#include "game/shared/SoundPool.h"
#include "game/shared/TessaryUtils.h"
#include "tests/support/TestSupport.h"

using namespace eng;
using sharedtest::advance;

namespace {

using Type = EffectLifeTime::TypeDestroy;

// Tests pooled effects on copies that a real PoolManager hands out. A test fills in its templates
// with addPool, then calls startPools, and after that launches flights through TessaryUtils or
// spawns by tag. Time moves only through frames run by hand with a chosen length, so positions,
// scales and delays can be worked out in advance. The floating number tests skip the pools and use
// the component directly. SoundPoolTest builds on this fixture and adds the audio system with a
// clip of its own.
class EffectKindsTest : public sharedtest::SharedTest {
protected:
    // An inactive template object named `name` with a component T, pooled under `tag`.
    template <class T>
    T* addPool(const std::string& tag, const std::string& name, int size = 5) {
        GameObject& tpl = GameObject::create(name);
        // Deactivated before the component goes on, so the template stays out of play and what the
        // tests see at work are the pool's copies.
        tpl.setActive(false);
        T* c = tpl.addComponent<T>();
        pools.push_back({tag, c, size});
        return c;
    }
    // The manager receives a copy of the list, so a pool added to the fixture after this call
    // would not reach it. The frame of length 0 lets the manager start up without moving the
    // clock.
    PoolManager* startPools() {
        GameObject& m = GameObject::create("PoolManager");
        auto* manager = m.addComponent<PoolManager>();
        manager->pools = pools;
        Engine::runFrame(0);
        return manager;
    }
    // Made on first use and kept for the test. It is a plain object without a Canvas component;
    // the test that needs the UI pass builds its own.
    GameObject& canvas() {
        if (!canvas_) canvas_ = &GameObject::create("Canvas");
        return *canvas_;
    }
    std::vector<PoolManager::Pool> pools;
    GameObject* canvas_ = nullptr;
};

// 4 × 0.0625 = 0.25, and these values are exact in binary, so t is exactly 1 after four frames
// with no rounding left over.
constexpr float kStep = 0.0625f;  // with speed 4 a flight's t grows by exactly 0.25 a frame

TEST_F(EffectKindsTest, FlightFollowsItsCurveAndArrivesWhenTReachesOne) {
    auto* tpl = addPool<GameobjectMoveToCanvas>("Coin", "coin");
    tpl->typeDestroy = Type::Manual;
    tpl->speed = 4;
    // A tiny arrival distance, so that the flight does not count as arrived before t reaches 1.
    tpl->distance = 0.001f;
    // Equal ends fix the random radius at 30. centerPoint is still drawn at random, so the test
    // reads it back from the flight.
    tpl->radiusMinMax = {30, 30};
    startPools();
    const Vec3 start{100, 100, 0}, target{500, 300, 0};
    TessaryUtils::FromCanvasToCanvas(start, target, "Coin", &canvas().transform());
    ASSERT_EQ(canvas().transform().childCount(), 1);
    auto* flight = canvas().transform().getChild(0)->gameObject().getComponent<GameobjectMoveToCanvas>();
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->radius, 30);
    EXPECT_EQ(flight->startPoint, start);
    EXPECT_EQ(flight->target, target);
    EXPECT_GE(flight->centerPoint, 0.15f);
    EXPECT_LE(flight->centerPoint, 0.5f);
    EXPECT_EQ(flight->t, 0);

    const float c = flight->centerPoint;
    // The control point lies the fraction c along the straight line, then 30 off on both axes.
    // With c = 0.25 that is (100, 100) + (100, 50) + (30, 30) = (230, 180).
    const Vec3 control = start + (target - start) * c + Vec3{30, 30, 0};
    // Each frame the curve starts afresh from where the flight stands.
    Vec3 at = start;
    for (int frame = 1; frame <= 3; ++frame) {
        Engine::runFrame(kStep);
        const float t = 0.25f * frame;
        const float u = 1 - t;
        // The result is fed back in as the next starting point, so the path is not one plain
        // curve. With the control at x = 230 the first frame gives 100 × 0.5625 + 230 × 0.375 +
        // 500 × 0.0625 = 173.75, and the second frame starts from there instead of 100.
        at = at * (u * u) + control * (2 * u * t) + target * (t * t);
        EXPECT_FLOAT_EQ(flight->t, t);
        EXPECT_NEAR(flight->transform().position().x, at.x, 1e-3f) << frame;
        EXPECT_NEAR(flight->transform().position().y, at.y, 1e-3f) << frame;
        ASSERT_TRUE(flight->gameObject().activeSelf()) << frame;
    }
    // Unlike the position, the scale is worked out afresh from 1 over 5 back to 1: 0.0625 + 1.875
    // + 0.5625 = 2.5.
    EXPECT_NEAR(flight->transform().localScale().x, 1 + 2 * 0.75f * 0.25f * 4, 1e-4f)
        << "(1-t)^2 + 2(1-t)t*5 + t^2 at t = 0.75";
    Engine::runFrame(kStep);
    // Exact equality holds because at t = 1 the weights of the start and the control point are
    // both 0.
    EXPECT_EQ(flight->transform().position(), target) << "at t = 1 the curve ends on the target";
    // A returned flight is deactivated and not destroyed, which is why the pointer can still be
    // read here.
    EXPECT_FALSE(flight->gameObject().activeSelf()) << "arrived and returned";
}

TEST_F(EffectKindsTest, FlightAsAUiElementLandsOnItsScreenTarget) {
    registerUiTypes();
    GameObject& ui = createUiObject("Canvas");
    ui.addComponent<Canvas>();
    // addPool makes plain objects, so this template is built by hand and pushed to the list
    // directly: it needs a RectTransform with a size to be laid out by the UI pass.
    GameObject& tpl = createUiObject("gift");
    tpl.setActive(false);
    tpl.getComponent<RectTransform>()->setSizeDelta({40, 40});
    tpl.addComponent<UIImage>();
    auto* flight = tpl.addComponent<GameobjectMoveToCanvas>();
    flight->typeDestroy = Type::Manual;
    flight->speed = 4;
    pools.push_back({"Gift", flight, 2});
    startPools();
    const Vec3 target{1100, 650, 0};
    TessaryUtils::FromCanvasToCanvas({200, 100, 0}, target, "Gift", &ui.transform());
    auto* copy = ui.transform().getChild(0)->gameObject().getComponent<GameobjectMoveToCanvas>();
    std::vector<Vec3> path;
    // Four frames of 0.25 bring t to 1, so the last sample in path is the landing point.
    for (int i = 0; i < 4; ++i) {
        Canvas::forceUpdateCanvases();  // the UI pass places every element between frames
        Engine::runFrame(kStep);
        path.push_back(copy->transform().position());
    }
    EXPECT_FALSE(copy->gameObject().activeSelf());
    EXPECT_NEAR(path.back().x, target.x, 1e-2f);
    EXPECT_NEAR(path.back().y, target.y, 1e-2f);
    EXPECT_NE(path[0], path[1]) << "the UI pass keeps the flight's moves";
}

TEST_F(EffectKindsTest, CurvePointAndScaleFormula) {
    const Vec3 a{0, 0, 0}, c{10, 20, 0}, b{40, 0, 0};
    EXPECT_EQ(GameobjectMoveToCanvas::GetQuadraticCurvePoint(a, c, b, 0), a);
    EXPECT_EQ(GameobjectMoveToCanvas::GetQuadraticCurvePoint(a, c, b, 1), b);
    // The weights at 0.5 are 0.25, 0.5 and 0.25, so x = 0 + 5 + 10 = 15 and y = 0 + 10 + 0 = 10.
    // The arguments run start, control, end.
    EXPECT_EQ(GameobjectMoveToCanvas::GetQuadraticCurvePoint(a, c, b, 0.5f), (Vec3{15, 10, 0}));
    const Vec3 one = Vec3::one(), five = one * 5;
    EXPECT_EQ(GameobjectMoveToCanvas::GetQuadraticCurvePoint(one, five, one, 0.5f), one * 3) << "3 halfway";
    // At t = 2.5 the sum is 2.25 - 37.5 + 6.25 = -29, a negative scale. The function leaves it to
    // its caller to keep t within 0 to 1.
    EXPECT_LT(GameobjectMoveToCanvas::GetQuadraticCurvePoint(one, five, one, 2.5f).x, 0) << "t is not clamped";
}

TEST_F(EffectKindsTest, SlowFrameStillLandsTheFlightInsteadOfOvershooting) {
    auto* tpl = addPool<GameobjectMoveToCanvas>("Coin", "coin");
    tpl->typeDestroy = Type::Manual;
    tpl->speed = 4;
    tpl->distance = 0.001f;
    tpl->impactEffect = "Impact";
    auto* impact = addPool<EffectLifeTime>("Impact", "impact");
    // Manual keeps the impact in the scene, so it can still be counted and located after the
    // landing.
    impact->typeDestroy = Type::Manual;
    startPools();
    TessaryUtils::FromCanvasToCanvas({100, 100, 0}, {900, 600, 0}, "Coin", &canvas().transform());
    auto* flight = canvas().transform().getChild(0)->gameObject().getComponent<GameobjectMoveToCanvas>();
    advance(3 * kStep, kStep);
    Engine::runFrame(0.1375f);  // t: 0.75 -> 1.3, past the target by far more than `distance`
    EXPECT_FALSE(flight->gameObject().activeSelf()) << "a flight past t = 1 arrives";
    ASSERT_EQ(sharedtest::countRoots("impact(Clone)"), 1) << "and its impact shows";
    for (GameObject* g : SceneManager::rootObjects()) {
        if (g->name() == "impact(Clone)") {
            EXPECT_EQ(g->transform().position(), (Vec3{900, 600, 0})) << "on the target";
        }
    }
    EXPECT_EQ(flight->transform().position(), (Vec3{900, 600, 0}));
    // At t = 1.3 the scale formula would give 0.09 - 3.9 + 1.69 = -2.12, so a flight that passes
    // the end has to be set to its end values and not to the curve's.
    EXPECT_EQ(flight->transform().localScale(), Vec3::one()) << "the end-of-flight scale, no overshoot";
}

TEST_F(EffectKindsTest, ArrivalSpawnsImpactPlaysFeedbackRaisesHubEventAndReturns) {
    auto* tpl = addPool<GameobjectMoveToCanvas>("Coin", "coin");
    // A lifetime of 100 s cannot run out in the quarter second flown here, so the return must come
    // from the arrival.
    tpl->typeDestroy = Type::Time;
    tpl->lifeTime = 100;
    tpl->speed = 4;
    tpl->impactEffect = "Impact";
    tpl->OnHit_FeedBackName = "CoinShake";
    auto* impact = addPool<EffectLifeTime>("Impact", "impact");
    impact->typeDestroy = Type::Manual;
    startPools();
    GameObject& counter = GameObject::create("counter");
    auto* player = counter.addComponent<FeedbackPlayer>();
    FeedbackStep shake;
    // Long enough for the feedback to be still playing when it is checked after 0.25 s.
    shake.duration = 5;
    player->steps = {shake};
    std::vector<std::string> raised;
    EventHub::get().addListener("FeedBackManager", [&](const std::string& n) { raised.push_back(n); });

    const Vec3 target{400, 200, 0};
    TessaryUtils::FromCanvasToCanvas({100, 100, 0}, target, "Coin", &canvas().transform(), player);
    auto* flight = canvas().transform().getChild(0)->gameObject().getComponent<GameobjectMoveToCanvas>();
    EXPECT_EQ(flight->FeedbackPlayerEffect.get(), player);
    int returns = 0;
    // Counting the calls, instead of noting that one happened, catches a flight that returns
    // twice.
    flight->onReturn.addListener([&] { ++returns; });
    advance(4 * kStep, kStep);
    EXPECT_FALSE(flight->gameObject().activeSelf());
    EXPECT_EQ(returns, 1) << "returns on arrival whatever its type";
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(raised, std::vector<std::string>{"CoinShake"});
    ASSERT_EQ(sharedtest::countRoots("impact(Clone)"), 1);
    for (GameObject* g : SceneManager::rootObjects()) {
        if (g->name() == "impact(Clone)") {
            EXPECT_EQ(g->transform().position(), target);
        }
    }

    // The next launch without a player keeps the one the reused flight had.
    advance(1);
    // Starts at the same point as the first launch; the second that has passed keeps the throttle
    // on close launches from swallowing it. The pool hands out the flight that came back, so the
    // old pointer can be checked again.
    TessaryUtils::FromCanvasToCanvas({100, 100, 0}, target, "Coin", &canvas().transform());
    EXPECT_TRUE(flight->gameObject().activeSelf());
    EXPECT_EQ(flight->FeedbackPlayerEffect.get(), player);
    EXPECT_EQ(flight->t, 0) << "the enable step reset it";
}

TEST_F(EffectKindsTest, LaunchesPickTheirPointsAndSkipWhenTheyCannot) {
    auto* tpl = addPool<GameobjectMoveToCanvas>("Coin", "coin");
    tpl->typeDestroy = Type::Manual;
    auto* plain = addPool<EffectLifeTime>("Plain", "plain");
    plain->typeDestroy = Type::Manual;
    startPools();
    Transform& parent = canvas().transform();
    // A launch adds its object as the parent's last child, so the last child is the newest. It
    // must not be called while the parent is empty.
    auto newest = [&] { return parent.getChild(parent.childCount() - 1)->gameObject().getComponent<GameobjectMoveToCanvas>(); };

    // No main camera: the launches that need one do nothing, silently.
    TessaryUtils::UIFromWorldToScreenPoint({1, 1, 0}, {10, 10, 0}, "Coin", &parent);
    TessaryUtils::UIFromCanvasToWorldPoint({10, 10, 0}, {1, 1, 0}, "Coin", &parent);
    TessaryUtils::ObjectFromCanvasToWorldPoint({10, 10, 0}, {1, 1, 0}, "Coin", &parent);
    EXPECT_EQ(parent.childCount(), 0);
    // A missing camera is silent, unlike a missing pool, which logs a warning at the end of this
    // test.
    EXPECT_TRUE(Log::linesAtLeast(LogLevel::Warning).empty());

    GameObject& camObj = GameObject::create("Main Camera");
    // The tag makes this the main camera, which the launches use when they are given none.
    camObj.setTag("MainCamera");
    camObj.transform().setPosition({0, 0, -10});
    auto* cam = camObj.addComponent<Camera>();
    GameObject& otherObj = GameObject::create("other camera");
    // Standing 3 units to the side, this camera projects the same world point elsewhere, so using
    // the wrong camera would show.
    otherObj.transform().setPosition({3, 0, -10});
    auto* other = otherObj.addComponent<Camera>();

    TessaryUtils::UIFromWorldToScreenPoint({2, 1, 0}, {10, 10, 0}, "Coin", &parent, nullptr, other);
    EXPECT_EQ(newest()->startPoint, other->worldToScreenPoint({2, 1, 0})) << "the camera given";
    EXPECT_EQ(newest()->target, (Vec3{10, 10, 0}));
    TessaryUtils::UIFromCanvasToWorldPoint({20, 20, 0}, {1, 2, 0}, "Coin", &parent);
    EXPECT_EQ(newest()->startPoint, (Vec3{20, 20, 0}));
    // Here the world target is projected to the screen and the canvas start is kept. The next
    // launch does the reverse: its start is turned into a world point and its target stays as
    // given.
    EXPECT_EQ(newest()->target, cam->worldToScreenPoint({1, 2, 0}));
    TessaryUtils::ObjectFromCanvasToWorldPoint({640, 360, 10}, {4, 4, 0}, "Coin", &parent);
    EXPECT_EQ(newest()->startPoint, cam->screenToWorldPoint({640, 360, 10}));
    EXPECT_EQ(newest()->target, (Vec3{4, 4, 0}));
    EXPECT_EQ(newest()->transform().position(), newest()->startPoint) << "placed at its start";
    // The template sets no radius, so the default range of -200 to 200 applies.
    EXPECT_GE(newest()->radius, -200);
    EXPECT_LE(newest()->radius, 200);
    const int flights = parent.childCount();
    EXPECT_EQ(flights, 3);

    // Throttled: at once, next to the last launch's start.
    TessaryUtils::FromCanvasToCanvas(newest()->startPoint + Vec3{0.1f, 0, 0}, {5, 5, 0}, "Coin", &parent);
    EXPECT_EQ(parent.childCount(), flights);
    // Not a flight: placed under the parent, nothing more.
    TessaryUtils::FromCanvasToCanvas({300, 300, 0}, {5, 5, 0}, "Plain", &parent);
    ASSERT_EQ(parent.childCount(), flights + 1);
    // The old child count is the index of the object just added. Its start lies far from the
    // earlier ones, so the throttle does not stop it.
    EXPECT_EQ(parent.getChild(flights)->position(), (Vec3{300, 300, 0}));
    // No such pool: the pool's warning, nothing placed.
    TessaryUtils::FromCanvasToCanvas({700, 300, 0}, {5, 5, 0}, "Missing", &parent);
    EXPECT_EQ(Log::count("Pool with tag Missing doesn't exist."), 1u);
    EXPECT_EQ(parent.childCount(), flights + 1);
}

TEST_F(EffectKindsTest, FloatingNumberGrowsToItsCappedGoalAndEasesBack) {
    // The goal is larger than the current scale but capped at 3: 1 grows to 1.5 and 2.8 only to 3.
    // A number already past the cap, such as 3.2, keeps its size and does not shrink to 3.
    struct Case {
        float scale, goal;
    } cases[] = {{1, 1.5f}, {2.8f, 3}, {3.2f, 3.2f}};
    for (const Case& c : cases) {
        SetUp();
        GameObject& g = GameObject::create("number");
        auto* n = g.addComponent<FloatTextPool>();
        g.transform().setLocalScale(Vec3::one() * c.scale);
        n->SetText(42);
        EXPECT_EQ(n->targetScale, Vec3::one() * c.goal) << c.scale;
        // Two clocks start with the text: growth ends after 0.3 s, and timeToStart lies 1 s ahead.
        EXPECT_FLOAT_EQ(n->timeZoomEnd, Time::time() + 0.3f);
        EXPECT_FLOAT_EQ(n->timeToStart, Time::time() + 1);
    }
    SetUp();
    GameObject& g = GameObject::create("number");
    auto* n = g.addComponent<FloatTextPool>();
    n->typeDestroy = Type::Manual;
    GameObject& label = GameObject::create("label", &g.transform());
    auto* text = label.addComponent<Text>();
    n->valueText = text;
    advance(1);
    n->SetText(7);
    EXPECT_EQ(text->text, "7");
    Engine::runFrame(0.1f);  // k = (0.3 - 0.1) / 0.3
    // k is the share of the growing time still left, here 2/3, and the scale moves that share of
    // the way from 1 to 1.5, giving about 1.333. The steps therefore shrink as the time runs out.
    EXPECT_NEAR(g.transform().localScale().x, 1 + 0.5f * (2.0f / 3), 1e-4f);
    advance(0.2f, 0.1f);
    // Read back and not computed, since each frame blends from the scale the last one left.
    const float grown = g.transform().localScale().x;
    Engine::runFrame(0.05f);  // past the grown phase: towards 1 by 0.05 × 10
    // 0.05 × 10 = 0.5 closes half of the gap to 1: a scale of 1.4 would drop to 1.2.
    EXPECT_NEAR(g.transform().localScale().x, grown + (1 - grown) * 0.5f, 1e-4f);
    advance(1);
    EXPECT_NEAR(g.transform().localScale().x, 1, 1e-3f);
}

TEST_F(EffectKindsTest, FloatingNumberShowsTheIconOfItsKindAndRisesFromItsScreenPoint) {
    using Icon = TessaryUtils::FloatTextIconType;
    // The flags say which of the three icons should be enabled. Coin and exp have none of their
    // own, so all three must be off.
    struct Case {
        Icon type;
        bool damage, heal, brain;
    } cases[] = {{Icon::damage, true, false, false}, {Icon::heart, false, true, false},
                 {Icon::brain, false, false, true},  {Icon::coin, false, false, false},
                 {Icon::exp, false, false, false}};
    for (const Case& c : cases) {
        SetUp();
        GameObject& g = GameObject::create("number");
        auto* n = g.addComponent<FloatTextPool>();
        auto icon = [&](const char* name) {
            return GameObject::create(name, &g.transform()).addComponent<UIImage>();
        };
        n->iconDamage = icon("d");
        n->iconHeal = icon("h");
        n->iconBrain = icon("b");
        n->typeFloatText = c.type;
        n->color = Color{1, 0, 0, 1};
        auto* text = GameObject::create("label", &g.transform()).addComponent<Text>();
        n->valueText = text;
        // Init applies the kind and the colour and draws the random speeds, so the fields have to
        // be set before it.
        n->Init();
        EXPECT_EQ(n->iconDamage->enabled(), c.damage) << int(c.type);
        EXPECT_EQ(n->iconHeal->enabled(), c.heal) << int(c.type);
        EXPECT_EQ(n->iconBrain->enabled(), c.brain) << int(c.type);
        EXPECT_EQ(text->color, (Color{1, 0, 0, 1}));
        EXPECT_GE(n->speedYRandom, 0.8f);
        EXPECT_LE(n->speedYRandom, 1.2f);
        EXPECT_GE(n->speedXRandom, -30);
        EXPECT_LE(n->speedXRandom, 30);
    }

    GameObject& camObj = GameObject::create("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition({0, 0, -10});
    auto* cam = camObj.addComponent<Camera>();
    GameObject& g = GameObject::create("rising");
    auto* n = g.addComponent<FloatTextPool>();
    n->typeDestroy = Type::Manual;
    n->startPosition = {2, 1, 0};
    n->Init();  // drift starts 1 s from now
    Engine::runFrame(0.25f);
    const Vec3 screen = cam->worldToScreenPoint({2, 1, 0});
    // The world point is projected through the main camera and its depth is dropped, leaving z at
    // 0.
    EXPECT_EQ(g.transform().position(), (Vec3{screen.x, screen.y, 0})) << "no drift before the delay";
    advance(1);
    const Vec3 p = g.transform().position();
    // 1.25 s have passed since Init and the first second does not count, so a quarter second of
    // drift remains: a speed of 0.8 gives a rise of 0.2.
    EXPECT_NEAR(p.y - screen.y, n->speedYRandom * 0.25f, 1e-3f) << "one frame of drift after 1 s";
    EXPECT_NEAR(p.x - screen.x, n->speedXRandom * 0.25f, 1e-3f);

    // Its return lets go of the object it followed.
    GameObject& followed = GameObject::create("followed");
    auto* target = followed.addComponent<PoolFolowTarget>();
    // The link runs both ways. Returning must clear the target's side, or the target would keep
    // hold of a number that the pool may hand out for something else.
    target->floatTextPool = &g.transform();
    n->folowTarget = target;
    n->ReturnPool();
    EXPECT_FALSE(target->floatTextPool);
}

// Gives the pooled sounds a real half-second clip from a temporary assets folder, so that playing,
// ending and pitch are exercised through the audio system. Since this changes process-wide state,
// TearDown has to undo each part of it.
class SoundPoolTest : public EffectKindsTest {
protected:
    void SetUp() override {
        EffectKindsTest::SetUp();
        AudioSystem::install();
        namespace fs = std::filesystem;
        // A private assets folder: pooled copies name their clip, as scene data does.
        fs::path dir = basekeep_test::makeTempDir("soundpool");
        fs::create_directories(dir / "sound");
        wav = dir / "sound" / "beep.wav";
        std::ofstream out(wav, std::ios::binary);  // 0.5 s of silence, 8 kHz mono 16 bit
        // Both helpers write the bytes as they lie in memory. WAV fields are little-endian, so
        // this gives a valid file on a little-endian machine.
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk, 8
        // for the data header and 8000 of samples.
        u32(36 + 8000);
        out << "WAVEfmt ";
        // In order: chunk size 16, PCM, one channel, 8000 samples a second, 16000 bytes a second,
        // 2 bytes a frame, 16 bits a sample. 8000 bytes of data at 16000 a second last 0.5 s.
        u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
        out << "data";
        u32(8000);
        std::vector<char> zeros(8000, 0);
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        // Closed before anything loads the clip, so that the buffered bytes are in the file.
        out.close();
        Paths::setAssetsRoot(dir);
        // Without this a clip cached under the same name from an earlier folder could be used in
        // place of the new file.
        AudioClip::clearCache();
    }
    void TearDown() override {
        EffectKindsTest::TearDown();
        AudioSystem::uninstall();
        AudioClip::clearCache();
        // The assets root outlives the test, so later tests in this process would search the
        // temporary folder if it were not put back.
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    }
    SoundPool* soundTemplate(bool withClip) {
        auto* s = addPool<SoundPool>("Boom", "boom");
        auto* src = s->gameObject().addComponent<AudioSource>();
        // Off, so that the delayed play of SoundPool is what starts the source and not its
        // activation.
        src->playOnAwake = false;
        if (withClip) src->clipName = "beep";
        s->audioSource = src;
        return s;
    }
    std::filesystem::path wav;
};

TEST_F(SoundPoolTest, EndSoundPlaysAfterItsDelayRaisesItsEventAndReturnsWhenItEnds) {
    auto* tpl = soundTemplate(true);
    tpl->typeDestroy = Type::EndSound;
    // Even with a delay of 0 the sound waits for the next frame, which the checks right after the
    // spawn depend on.
    tpl->MaxDelay = 0;
    PoolManager* manager = startPools();
    int shakes = 0;
    // The template leaves EventName alone, so this also covers its default, "CameraShake".
    EventHub::get().addListener("CameraShake", [&] { ++shakes; });

    // The second round shows that a copy handed out after a return starts over: checkSound is
    // false again and the event is raised once more.
    for (int use = 1; use <= 2; ++use) {
        advance(1);
        auto* s = static_cast<SoundPool*>(manager->Spawn("Boom", {1, 1, 0}, Quat::identity()));
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s->audioSource->pitch, 0.8f);
        EXPECT_LE(s->audioSource->pitch, 1.2f);
        EXPECT_FALSE(s->checkSound);
        EXPECT_EQ(shakes, use - 1) << "nothing before the delay, even a zero one";
        Engine::runFrame(0.05f);
        EXPECT_TRUE(s->checkSound);
        EXPECT_EQ(shakes, use);
        EXPECT_TRUE(s->audioSource->isPlaying());
        // 0.5 s at a pitch of 0.8..1.2: over by 0.65 s, not before 0.4 s.
        advance(0.35f, 0.05f);
        // The slowest pitch stretches the clip to 0.5 / 0.8 = 0.625 s and the fastest cuts it to
        // 0.5 / 1.2 = 0.417 s. After 0.35 s it must still play at any pitch, and after 0.65 s it
        // must be over.
        EXPECT_TRUE(s->gameObject().activeSelf()) << use;
        advance(0.3f, 0.05f);
        EXPECT_FALSE(s->gameObject().activeSelf()) << use;
    }
    EXPECT_EQ(shakes, 2);
}

TEST_F(SoundPoolTest, SilentSoundReturnsAfterItsDelayedPlayAndAnEmptyEventRaisesNothing) {
    auto* tpl = soundTemplate(false);
    tpl->typeDestroy = Type::EndSound;
    tpl->EventName = "";
    tpl->MaxDelay = 0.5f;
    PoolManager* manager = startPools();
    int raised = 0;
    EventHub::get().addListener("CameraShake", [&] { ++raised; });
    auto* s = static_cast<SoundPool*>(manager->Spawn("Boom", {1, 1, 0}, Quat::identity()));
    int frames = 0;
    // The limit of 100 frames ends the loop if the sound never starts.
    while (!s->checkSound && frames < 100) {
        Engine::runFrame(0.05f);
        ++frames;
    }
    // 0.5 s at 0.05 s a frame makes 10 frames, with one more allowed for rounding and for the
    // start on a following frame.
    EXPECT_LE(frames, 11) << "the delay is at most MaxDelay";
    // The copy survives the frame in which it plays, because the check for the end comes a frame
    // later. Checking before the delayed play would return the copy before it had started.
    EXPECT_TRUE(s->gameObject().activeSelf());
    Engine::runFrame(0.05f);
    EXPECT_FALSE(s->gameObject().activeSelf()) << "the next frame finds it not playing";
    EXPECT_EQ(raised, 0);
}

TEST_F(SoundPoolTest, ReturnDropsAPendingDelayedPlay) {
    auto* tpl = soundTemplate(true);
    tpl->typeDestroy = Type::Time;
    tpl->lifeTime = 0.1f;
    tpl->MaxDelay = 5;
    PoolManager* manager = startPools();
    // The delay is drawn from 0 to 5 s, and one shorter than the 0.1 s lifetime would let the
    // sound start before its return. The fixed seed makes the draw the same on every run.
    Random::seed(7);
    int shakes = 0;
    EventHub::get().addListener("CameraShake", [&] { ++shakes; });
    auto* s = static_cast<SoundPool*>(manager->Spawn("Boom", {1, 1, 0}, Quat::identity()));
    advance(0.25f, 0.05f);
    ASSERT_FALSE(s->gameObject().activeSelf()) << "returned by its lifetime";
    // 6 s is longer than the largest possible delay, so a play still pending would have come due
    // by now.
    advance(6);
    EXPECT_FALSE(s->checkSound);
    EXPECT_EQ(shakes, 0) << "a sound that returned before its delay never starts (delay drawn: seed 7)";
}

}  // namespace
