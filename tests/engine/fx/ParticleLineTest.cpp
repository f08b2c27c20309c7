// Particle systems (emission, lifetime, spaces, seeds) and line renderers, with headless pictures.
#include <memory>
#include <string>
#include <vector>

#include "FxTestSupport.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"

using namespace eng;
using fxtest::FxTest;
using fxtest::kFrame;
using fxtest::near;

namespace {

// The defaults leave bursts as the sole source of particles, and a lifetime of 10 s outlasts the
// longest run that keeps it (2 s). Counts in those tests therefore measure emission and not
// deaths; a test about dying passes its own lifetime.
ParticleSystem* makeSystem(GameObject& g, std::vector<ParticleBurst> bursts, float rate = 0, float lifetime = 10) {
    auto* ps = g.addComponent<ParticleSystem>();
    ps->bursts = std::move(bursts);
    ps->rateOverTime = rate;
    ps->startLifetime = lifetime;
    return ps;
}

// A 64 x 48 headless device and a camera that shows 10 pixels per world unit, centred on the
// origin, over black.
struct Picture {
    std::unique_ptr<Graphics> g;
    // The camera sits at z = -10 so that objects at z = 0 lie in front of it. Half the view height
    // is 2.4 units, so 4.8 units fill 48 rows, which gives the 10 pixels per unit. The world
    // origin lands at pixel (32, 24), and the pixel checks below depend on these numbers.
    Picture() {
        GraphicsOptions o;
        o.headless = true;
        o.width = 64;
        o.height = 48;
        g = Graphics::create(o);
        GameObject& cam = GameObject::create("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setLocalPosition({0, 0, -10});
        auto* c = cam.addComponent<Camera>();
        c->orthographicSize = 2.4f;
        c->backgroundColor = Color::black();
    }
    // Draws the scene as it stands. No engine frame is run between shots, so a test can change a
    // field and compare the next image without time moving on.
    Image shot() {
        RenderSystem::renderFrame(*g);
        return g->readPixels();
    }
};

constexpr Pixel kBlack{0, 0, 0, 255};

}  // namespace

TEST_F(FxTest, EmissionCounts) {
    struct Case {
        const char* name;
        bool loop;
        float duration, rate;
        std::vector<ParticleBurst> bursts;
        int maxParticles;
        float seconds;
        int expected;
        // Zero makes EXPECT_NEAR an exact compare. The continuous rate alone gets a tolerance of
        // 1, because adding up fractions of a particle per frame may land one off.
        int tolerance = 0;
    };
    // The looping case has cycles starting at 0, 0.5 and 1.0 s within its 1.2 s, so 3 bursts of 3
    // give 9. In the last case 30 per second over a 1 s cycle gives 30, and the next second adds
    // nothing because the system does not loop.
    const Case cases[] = {
        {"one burst", false, 1, 0, {{0, 12}}, 1000, 0.1f, 12},
        {"capped by maxParticles", false, 1, 0, {{0, 50}}, 20, 0.1f, 20},
        {"a loop bursts every cycle", true, 0.5f, 0, {{0, 3}}, 1000, 1.2f, 9},
        {"no loop bursts once", false, 0.5f, 0, {{0, 3}}, 1000, 1.2f, 3},
        {"a later burst waits for its time", false, 1, 0, {{0, 2}, {0.25f, 3}}, 1000, 0.2f, 2},
        {"a later burst fires at its time", false, 1, 0, {{0, 2}, {0.25f, 3}}, 1000, 0.3f, 5},
        {"rate over the cycle only", false, 1, 30, {}, 1000, 2.0f, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's object and time before the next system is made, so each row
        // starts from an empty scene.
        Engine::reset();
        GameObject& g = GameObject::create("fx");
        ParticleSystem* ps = makeSystem(g, c.bursts, c.rate);
        ps->loop = c.loop;
        ps->duration = c.duration;
        ps->maxParticles = c.maxParticles;
        Engine::runSeconds(c.seconds, kFrame);
        EXPECT_NEAR(ps->particleCount(), c.expected, c.tolerance);
    }
}

// A lifetime of 0.5 s is 30 frames. The checks at ages 28 and 32 stay two frames clear of that
// edge, so float rounding cannot decide them. The 0.3 s cycle is over by age 28, which means that
// only the living particles keep isPlaying() true there.
TEST_F(FxTest, ParticlesDieAtTheirLifetimeAndANonLoopingSystemThenStops) {
    GameObject& g = GameObject::create("death");
    ParticleSystem* ps = makeSystem(g, {{0, 12}}, 0, 0.5f);
    ps->loop = false;
    ps->duration = 0.3f;
    EXPECT_TRUE(ps->isPlaying()) << "playOnAwake";
    Engine::runFrames(1, kFrame);
    EXPECT_EQ(ps->particleCount(), 12);
    Engine::runFrames(28, kFrame);  // age 28/60
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->isPlaying()) << "playing while its particles live";
    Engine::runFrames(4, kFrame);  // age 32/60
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isAlive());

    // Replay, then stop: no more emission, the living live out their time.
    ps->loop = true;
    // After 10 frames the oldest particle of the replay is at most 10/60 s old, and 5 more frames
    // make 15/60 s, well under 0.5 s. An unchanged count after stop() therefore shows that nothing
    // was emitted and nothing was killed early.
    ps->rateOverTime = 60;
    ps->play();
    Engine::runFrames(10, kFrame);
    int before = ps->particleCount();
    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
    Engine::runFrames(5, kFrame);
    EXPECT_EQ(ps->particleCount(), before);
    // Two seconds are four lifetimes, so the particles could not survive this run if they aged by
    // unscaled time.
    Time::setTimeScale(0);
    Engine::runSeconds(2, kFrame);
    EXPECT_EQ(ps->particleCount(), before) << "time scale 0 holds the particles";
    Time::setTimeScale(1);
    Engine::runSeconds(0.6f, kFrame);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(FxTest, ParticlesRepeatWithTheSeedAndFollowTheirSpace) {
    // The seed goes in after the reset and before the system exists, so every random draw of the
    // run comes from it. Speed, direction and start point all vary here, which lets a different
    // seed show up in the positions.
    auto run = [](std::uint64_t seed) {
        Engine::reset();
        Random::seed(seed);
        GameObject& g = GameObject::create("smoke");
        ParticleSystem* ps = makeSystem(g, {{0, 5}}, 20);
        ps->startSpeedMin = 1;
        ps->startSpeedMax = 3;
        ps->spreadAngle = 360;
        ps->shapeRadius = 0.5f;
        Engine::runSeconds(0.5f, kFrame);
        std::vector<Vec3> out;
        for (const auto& p : ps->particles()) out.push_back(ps->worldPosition(p));
        return out;
    };
    auto a = run(5), b = run(5), c = run(6);
    // The burst gives 5 and 20 per second over 0.5 s gives 10 more. The fixed size also guards the
    // comparisons below against passing on two empty lists.
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    // World-space particles stay where they were born; local ones move with the object; gravity pulls.
    Engine::reset();
    GameObject& g = GameObject::create("g");
    // Both systems share one object, so the same move acts on both and the simulation space makes
    // the difference in x.
    ParticleSystem* world = makeSystem(g, {{0, 1}});
    world->simulationSpace = ParticleSpace::World;
    world->startSpeedMin = world->startSpeedMax = 0;
    world->gravityModifier = 1;
    ParticleSystem* local = makeSystem(g, {{0, 1}});
    local->startSpeedMin = local->startSpeedMax = 0;
    // Both particles must be born while the object is still at the origin. Without this frame the
    // world-space one would be born at x = 5 and the check on w.x would fail.
    Engine::runFrames(1, kFrame);
    g.transform().setLocalPosition({5, 0, 0});
    Engine::runSeconds(1.0f, kFrame);
    Vec3 w = world->worldPosition(world->particles().at(0));
    EXPECT_NEAR(w.x, 0.0f, 1e-5f);
    // A fall from rest for one second under 9.81 covers about 4.9 units. The range leaves room for
    // the error of stepping frame by frame.
    EXPECT_LT(w.y, -4.5f);
    EXPECT_GT(w.y, -5.2f);
    EXPECT_TRUE(near(local->worldPosition(local->particles().at(0)), {5, 0, 0}));
}

TEST_F(FxTest, LineRendererDrawsAStripInTheWorldPass) {
    Picture pic;
    ASSERT_TRUE(pic.g);
    GameObject& beam = GameObject::create("beam");
    auto* line = beam.addComponent<LineRenderer>();
    // At 10 pixels per unit the strip covers columns 12 to 52 and, with its width of 0.4, rows 22
    // to 26. The sampled points lie clearly inside or outside that box, away from its edges.
    line->positions = {{-2, 0, 0}, {2, 0, 0}};
    line->setWidth(0.4f);
    line->setColor(Color::red());

    Image img = pic.shot();
    EXPECT_EQ(img.at(32, 24), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(img.at(14, 23), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(img.at(32, 18), kBlack) << "above the strip";
    EXPECT_EQ(img.at(32, 29), kBlack) << "below the strip";
    EXPECT_EQ(img.at(8, 24), kBlack) << "beyond the first point";
    EXPECT_EQ(img.at(56, 24), kBlack) << "beyond the last point";

    // A gradient runs from the first point's colour to the last one's.
    line->endColor = Color::blue();
    img = pic.shot();
    // Column 14 is about 6% along the strip and column 50 about 96%, so neither end is quite pure.
    // The limits of 200 and 60 allow for that share of the other colour.
    Pixel left = img.at(14, 24), right = img.at(50, 24);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 60);

    // Local points follow the object; a disabled line draws nothing.
    line->setColor(Color::red());
    line->useWorldSpace = false;
    // One unit up is 10 rows towards the top of the image, so the strip's centre goes from row 24
    // to row 14 and its old place turns black.
    beam.transform().setLocalPosition({0, 1, 0});
    img = pic.shot();
    EXPECT_EQ(img.at(32, 14), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(img.at(32, 24), kBlack);
    line->setEnabled(false);
    img = pic.shot();
    EXPECT_EQ(img.countNot(kBlack), 0u);

    line->setPosition(5, Vec3{});  // out of range: refused
    EXPECT_TRUE(Log::containsPart("out of range"));
}

TEST_F(FxTest, ParticlesAndLinesSortByOrder) {
    Picture pic;
    ASSERT_TRUE(pic.g);
    GameObject& g = GameObject::create("g");
    auto* line = g.addComponent<LineRenderer>();
    line->positions = {{-2, 0, 0}, {2, 0, 0}};
    line->setWidth(0.4f);
    line->setColor(Color::red());
    ParticleSystem* ps = makeSystem(g, {});
    // The particle comes from emit() alone, without the system playing. It has no speed and no
    // engine frame runs, so it stays centred on the line for both pictures.
    ps->playOnAwake = false;
    ps->startSize = 1;
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->emit(1);

    struct Case {
        int lineOrder, particleOrder;
        Pixel centre;
    };
    // The particle is a 10 pixel square over rows 19 to 29, and the line covers rows 22 to 26.
    // They overlap at row 24, where the higher order wins: white for 0 against 5, red for 5
    // against 0. Row 20 meets the particle alone and row 16 neither.
    const Case cases[] = {{0, 5, {255, 255, 255, 255}}, {5, 0, {255, 0, 0, 255}}};
    for (const Case& c : cases) {
        line->sortingOrder = c.lineOrder;
        ps->sortingOrder = c.particleOrder;
        Image img = pic.shot();
        EXPECT_EQ(img.at(32, 24), c.centre);
        EXPECT_EQ(img.at(32, 20), (Pixel{255, 255, 255, 255})) << "the particle's square, off the line";
        EXPECT_EQ(img.at(32, 16), kBlack);
    }
}
