/*
 * Simulates and draws short-lived particles. update() passes frame time to simulate(), which first
 * ages, moves and removes the living, then emits new ones for the stretch of the cycle just
 * covered; emission goes through emit(), which enforces the cap, to spawnOne(). `emitting_` drives
 * emission, while `playing_` can outlast it until the last particle dies. draw() only reads the
 * particles, deriving size and colour from their age.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Random.h"
#include "engine/fx/FxDraw.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"

namespace eng {

namespace {
constexpr float kGravity = 9.81f;
// Keeps a zero or negative duration from making cycles of no length, which would never use up the
// step's time.
constexpr float kShortestCycle = 1e-3f;
// Bounds the work when one step spans many short cycles; time left over after that many is
// dropped.
constexpr int kMostCyclesPerStep = 64;
}  // namespace

void ParticleSystem::play() {
    playing_ = true;
    emitting_ = true;
    freshCycle_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    playFrame_ = Time::frameCount();
}

void ParticleSystem::stop() {
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::onRendererEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::onRendererDisable() {
    stop();
    clear();
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
        spawnOne();
    }
}

void ParticleSystem::spawnOne() {
    Random& rng = Random::shared();
    const Transform& t = transform();
    Vec3 up = simulationSpace == ParticleSpace::World ? t.up() : Vec3::up();
    // The emission direction is worked out in the space the particles are stored in, so a Local
    // system uses plain up and gets the object's rotation later, in worldPosition().
    float baseAngle = std::atan2(up.y, up.x) * kRad2Deg;
    float half = std::clamp(spreadAngle, 0.0f, 360.0f) * 0.5f;
    float a = (baseAngle + rng.range(-half, half)) * kDeg2Rad;
    float speed = rng.range(startSpeedMin, startSpeedMax);
    Particle p;
    p.position = simulationSpace == ParticleSpace::World ? t.position() : Vec3{};
    if (shapeRadius > 0) {
        // The square root spreads births evenly over the disc's area; a plain random radius would
        // crowd them at the centre.
        float r = shapeRadius * std::sqrt(rng.value());
        float b = rng.range(0.0f, 360.0f) * kDeg2Rad;
        p.position += Vec3{std::cos(b) * r, std::sin(b) * r, 0};
    }
    p.velocity = Vec3{std::cos(a), std::sin(a), 0} * speed;
    p.lifetime = std::max(0.0f, startLifetime);
    particles_.push_back(p);
}

void ParticleSystem::emitBursts(float from, float to, bool includeFrom) {
    for (const ParticleBurst& b : bursts) {
        bool due = includeFrom ? (b.time >= from && b.time <= to) : (b.time > from && b.time <= to);
        if (due) emit(b.count);
    }
}

void ParticleSystem::simulate(float seconds) {
    float dt = (seconds > 0 && std::isfinite(seconds)) ? seconds : 0.0f;

    // Age and move the living.
    if (!particles_.empty()) {
        Vec3 g{0, -kGravity * gravityModifier, 0};
        // Local velocities are in the object's frame, so gravity is turned into it to keep pulling
        // down in the world.
        if (simulationSpace == ParticleSpace::Local) g = transform().inverseTransformDirection(g);
        for (Particle& p : particles_) {
            p.age += dt;
            // Velocity is updated before position, so the move already includes this step's
            // gravity.
            p.velocity += g * dt;
            p.position += p.velocity * dt;
        }
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.age >= p.lifetime; }),
                         particles_.end());
    }

    // Emit over the part of the cycle this step covers, starting over at each cycle's end.
    if (emitting_) {
        float cycle = std::max(duration, kShortestCycle);
        float from = cycleTime_;
        float to = cycleTime_ + dt;
        // Each pass covers one cycle's share of the step. With duration 1, cycleTime_ 0.9 and dt
        // 0.3, the first pass covers 0.9 to 1.0 and the second 0 to 0.2.
        for (int guard = 0; guard < kMostCyclesPerStep; ++guard) {
            float end = std::min(to, cycle);
            // The start is included only in a fresh cycle. Otherwise a burst exactly on the border
            // of two steps would fire in both.
            emitBursts(from, end, freshCycle_);
            // Fractions carry over between steps: at 10 a second and steps of 0.016 s, each adds
            // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
            rateCarry_ += std::max(0.0f, rateOverTime) * (end - from);
            int n = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(n);
            emit(n);
            freshCycle_ = false;
            if (to < cycle) {
                cycleTime_ = to;
                break;
            }
            if (!loop) {
                emitting_ = false;
                cycleTime_ = cycle;
                break;
            }
            to -= cycle;
            from = 0;
            cycleTime_ = 0;
            freshCycle_ = true;
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::update() {
    if (Time::frameCount() == playFrame_) return;
    // A stopped system is still stepped while it has particles, including those from a direct
    // emit().
    if (!playing_ && particles_.empty()) return;
    simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : transform().transformPoint(p.position);
}

void ParticleSystem::draw(Graphics& graphics, const CameraView& view) {
    if (particles_.empty()) return;
    // Looked up again only when the name or the device changes, since the pointer belongs to that
    // device's sprite cache. A failed lookup is remembered too.
    if (resolvedGeneration_ != graphics.generation() || resolvedName_ != sprite) {
        resolved_ = sprite.empty() ? nullptr : graphics.sprites().get(sprite);
        resolvedName_ = sprite;
        resolvedGeneration_ = graphics.generation();
    }
    const Texture* tex = resolved_ && resolved_->texture ? resolved_->texture.get() : nullptr;
    float aspect = 1;
    if (tex && resolved_->width > 0) aspect = resolved_->height / resolved_->width;
    if (!tex) {
        if (!sprite.empty()) return;  // an unknown sprite draws nothing (the cache logged it)
        tex = fxdetail::whiteTexture(graphics);
        if (!tex) return;
    }
    for (const Particle& p : particles_) {
        // A lifetime of 0 counts as fully aged, which also avoids dividing by zero.
        float k = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        Color c = Color::lerp(startColor, endColor, k);
        if (c.a <= 0) continue;
        // With startSize 0.2 and endSizeMultiplier 3, a particle halfway through its life has size
        // 0.4.
        float size = startSize * (1.0f + (endSizeMultiplier - 1.0f) * k);
        if (size <= 0) continue;
        RenderSystem::drawWorldQuad(graphics, view, *tex, worldPosition(p), Quat::identity(), size, size * aspect,
                                    0.5f, 0.5f, false, false, c);
    }
}

}  // namespace eng
