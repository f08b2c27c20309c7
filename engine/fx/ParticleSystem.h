#pragma once
// A simple 2D particle system, drawn in the world pass with the other renderers (its sorting
// layer and order are the Renderer's; `getComponent<Renderer>()` on its object finds it).
//
// Emission: every `bursts` entry emits `count` particles when the cycle's clock passes its `time`
// (a burst at 0 fires in the first step after play); `rateOverTime` emits that many a second in
// between. A cycle lasts `duration` seconds; with `loop` it starts over (bursts again), else
// emission stops and the system stops playing once its last particle has died. No more than
// `maxParticles` live at once (further emissions are dropped).
//
// Each particle is born at the object's position (within `shapeRadius` of it), moving at a speed
// drawn from startSpeedMin..startSpeedMax in a direction within `spreadAngle` degrees around the
// object's up (360 = every way); gravity pulls it down by `gravityModifier` × 9.81 m/s². It lives
// `startLifetime` seconds, its colour running from `startColor` to `endColor` and its size from
// `startSize` to `startSize` × `endSizeMultiplier`. It is drawn as the sprite named `sprite`
// (keeping the sprite's aspect) or, with none, as a solid square.
//
// `simulationSpace` World leaves particles where they were born when the object moves; Local
// carries them along. The system steps in its update on the scaled clock (time scale 0 holds it)
// unless `useUnscaledTime`. Random draws come from the shared eng::Random, so a seeded run
// repeats exactly.
//
// play() starts a fresh cycle (keeping live particles); stop() ends emission (live particles
// live out their time) and isPlaying() reads false from then on; clear() removes the particles.
// With `playOnAwake` the system plays whenever it becomes enabled on an active object; disabling
// it clears it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

struct Sprite;

enum class ParticleSpace : std::uint8_t { Local, World };

struct ParticleBurst {
    float time = 0;
    std::int32_t count = 10;

    static void describe(RecordBuilder<ParticleBurst>& r) {
        r.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
    }
};

class ParticleSystem : public Renderer {
public:
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1;
    float startSpeedMin = 5;
    float startSpeedMax = 5;
    float startSize = 0.2f;
    float endSizeMultiplier = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    float gravityModifier = 0;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    std::int32_t maxParticles = 1000;
    float shapeRadius = 0;
    float spreadAngle = 25;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    std::string sprite;
    bool useUnscaledTime = false;

    static void describe(TypeBuilder<ParticleSystem>& t) {
        t.base<Renderer>();
        t.field("duration", &ParticleSystem::duration)
            .field("loop", &ParticleSystem::loop)
            .field("playOnAwake", &ParticleSystem::playOnAwake)
            .field("startLifetime", &ParticleSystem::startLifetime)
            .field("startSpeedMin", &ParticleSystem::startSpeedMin)
            .field("startSpeedMax", &ParticleSystem::startSpeedMax)
            .field("startSize", &ParticleSystem::startSize)
            .field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
            .field("startColor", &ParticleSystem::startColor)
            .field("endColor", &ParticleSystem::endColor)
            .field("gravityModifier", &ParticleSystem::gravityModifier)
            .field("rateOverTime", &ParticleSystem::rateOverTime)
            .field("bursts", &ParticleSystem::bursts)
            .field("maxParticles", &ParticleSystem::maxParticles)
            .field("shapeRadius", &ParticleSystem::shapeRadius)
            .field("spreadAngle", &ParticleSystem::spreadAngle)
            .enumField("simulationSpace", &ParticleSystem::simulationSpace,
                       {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}})
            .field("sprite", &ParticleSystem::sprite)
            .field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
        t.handler("play", &ParticleSystem::play).handler("stop", &ParticleSystem::stop);
    }

    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    void play();
    void stop();
    void clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Playing or still holding live particles.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    // Emits `count` particles now (playing or not).
    void emit(int count);
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float time() const { return cycleTime_; }
    // A particle's position in the world.
    Vec3 worldPosition(const Particle& p) const;

    // Moves the simulation on by `seconds` (update does this each frame).
    void simulate(float seconds);

    void update() override;
    void draw(Graphics& graphics, const CameraView& view) override;

protected:
    void onRendererEnable() override;
    void onRendererDisable() override;

private:
    void spawnOne();
    void emitBursts(float from, float to, bool includeFrom);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool freshCycle_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
    int playFrame_ = -1;
    const Sprite* resolved_ = nullptr;
    std::string resolvedName_;
    std::uint64_t resolvedGeneration_ = 0;
};

}  // namespace eng
