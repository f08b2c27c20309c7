/*
 * Runs a list of effect steps on one shared clock and undoes what they changed. play() copies the
 * steps into Running records and calls advance(0); update() then calls advance() with the frame's
 * time. advance() takes a record from beginStep(), which finds the target and captures its base
 * values, through applyStep() with a progress from 0 up to 1, to endStep(), which hands the values
 * back. stop() sends steps that are part-way straight to endStep().
 */
#include "engine/fx/FeedbackPlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/fx/EffectMath.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

// One step in flight. `begun` and `done` split its life in three: waiting for its delay, changing
// its target, and finished. Only the middle state has anything to restore. The tracked values are
// filled in by beginStep() and mean nothing before it.
struct FeedbackPlayer::Running {
    FeedbackStep step;  // as it was when play() was called
    bool begun = false;
    bool done = false;
    Ref<GameObject> target;
    fxdetail::ShakePath path;
    fxdetail::Tracked<Vec3> value;  // position (shakes) or scale (punch)
    std::vector<std::pair<Ref<SpriteRenderer>, fxdetail::Tracked<Color>>> sprites;
};

// Running is incomplete in the header, so the constructor and destructor, which need the vector's
// element type, are defined here.
FeedbackPlayer::FeedbackPlayer() = default;
FeedbackPlayer::~FeedbackPlayer() = default;

void FeedbackPlayer::play() { play(transform().position(), 1.0f); }

void FeedbackPlayer::play(const Vec3& position, float intensity) {
    // Comes before the enabled check and the new start, so the old run is restored first and the
    // new one captures restored values as its base.
    stop();
    // A player that cannot update would leave its effects half-way.
    if (!isActiveAndEnabled()) return;
    position_ = position;
    intensity_ = std::isfinite(intensity) ? intensity : 1.0f;
    elapsed_ = 0;
    running_.reserve(steps.size());
    for (const FeedbackStep& s : steps) {
        Running r;
        r.step = s;
        running_.push_back(std::move(r));
    }
    // update() skips this frame: advance(0) has already shown the first state, and the frame's
    // delta covers time before the call.
    playFrame_ = Time::frameCount();
    advance(0);
}

void FeedbackPlayer::stop() {
    for (Running& r : running_)
        if (r.begun && !r.done) endStep(r);
    running_.clear();
}

bool FeedbackPlayer::isPlaying() const {
    return std::any_of(running_.begin(), running_.end(), [](const Running& r) { return !r.done; });
}

void FeedbackPlayer::update() {
    if (running_.empty() || Time::frameCount() == playFrame_) return;
    advance(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void FeedbackPlayer::onDisable() { stop(); }

void FeedbackPlayer::advance(float seconds) {
    if (running_.empty()) return;
    if (seconds > 0) elapsed_ += seconds;
    bool any = false;
    for (Running& r : running_) {
        if (r.done) continue;
        // With delay 0.05, duration 0.2 and elapsed_ 0.15, local is 0.1 and p is 0.5. A duration
        // of 0 or less gives p = 1, so the step begins and ends within one call.
        float local = elapsed_ - std::max(0.0f, r.step.delay);
        if (local < 0) {
            any = true;
            continue;
        }
        if (!r.begun) beginStep(r);
        // beginStep() finishes a step itself when it finds no target or the step is a sound.
        if (r.done) continue;
        float p = r.step.duration > 0 ? std::min(1.0f, local / r.step.duration) : 1.0f;
        if (p >= 1.0f) {
            endStep(r);
        } else {
            applyStep(r, p);
            any = true;
        }
    }
    if (!any) running_.clear();
}

void FeedbackPlayer::beginStep(Running& r) {
    r.begun = true;
    const FeedbackStep& s = r.step;
    // An unset target means this player's object (the main camera for camera shakes); a target
    // that was set and has been destroyed means the step has nothing to do.
    GameObject* target = s.target.get();
    if (!target && s.target.handleIndex() == 0) {
        if (s.kind == FeedbackKind::ShakeCamera) {
            Camera* cam = Camera::main();
            target = cam ? &cam->gameObject() : nullptr;
        } else {
            target = &gameObject();
        }
    }
    r.target = target;
    // Applies to PlaySound too: with no target found, even a named clip is not played.
    if (!target) {
        r.done = true;
        return;
    }
    float amp = s.amplitude * intensity_;
    switch (s.kind) {
        case FeedbackKind::ShakeTransform:
        case FeedbackKind::ShakeCamera:
            r.value.begin(target->transform().localPosition());
            // The reach on each axis: amplitude 0.2, intensity 0.5 and axes (1, 0, 0) give (0.1,
            // 0, 0).
            r.path.build(std::max(0.0f, s.duration), Vec3::scale(s.axes, Vec3{amp, amp, amp}),
                         std::max(1.0f, s.frequency), 60.0f, true, Random::shared());
            break;
        case FeedbackKind::PunchScale:
            r.value.begin(target->transform().localScale());
            break;
        case FeedbackKind::FlashColour:
            for (SpriteRenderer* sr : target->getComponentsInChildren<SpriteRenderer>()) {
                fxdetail::Tracked<Color> c;
                c.begin(sr->color);
                r.sprites.emplace_back(Ref<SpriteRenderer>(sr), c);
            }
            break;
        case FeedbackKind::PlaySound:
            if (!s.sound.empty()) {
                if (AudioClipPtr clip = AudioClip::load(s.sound)) {
                    AudioDevice::Params params;
                    params.volume = math::clamp01(s.volume);
                    AudioDevice::instance().play(clip, params);
                }
            } else if (AudioSource* src = target->getComponent<AudioSource>()) {
                src->play();
            }
            r.done = true;
            return;
    }
    applyStep(r, 0);
}

void FeedbackPlayer::applyStep(Running& r, float p) {
    GameObject* target = r.target.get();
    if (!target) return;
    Transform& t = target->transform();
    switch (r.step.kind) {
        case FeedbackKind::ShakeTransform:
        case FeedbackKind::ShakeCamera:
            // sync() sees the current position before the next offset is written, so moves made by
            // other code since the last step can be kept.
            r.value.sync(t.localPosition());
            t.setLocalPosition(r.value.with(r.path.at(p)));
            break;
        case FeedbackKind::PunchScale: {
            r.value.sync(t.localScale());
            // Half a sine wave: 0 at both ends and full at p = 0.5. Amplitude 0.2 at intensity 1.5
            // peaks at 0.3, which on a base scale of 2 and an axis of 1 is an offset of 0.6.
            float bump = std::sin(kPi * p) * r.step.amplitude * intensity_;
            t.setLocalScale(r.value.with(Vec3::scale(r.value.base, r.step.axes) * bump));
            break;
        }
        case FeedbackKind::FlashColour: {
            // Strongest at the start, then falling in a straight line; the clamp keeps high
            // intensities from overshooting `colour`. Intensity 0.5 at p = 0.5 gives a quarter of
            // the way.
            float k = math::clamp01(intensity_) * (1.0f - p);
            for (auto& [sr, c] : r.sprites) {
                SpriteRenderer* s = sr.get();
                if (!s) continue;
                c.sync(s->color);
                s->color = c.with((r.step.colour - c.base) * k);
            }
            break;
        }
        case FeedbackKind::PlaySound: break;
    }
}

void FeedbackPlayer::endStep(Running& r) {
    // Set before the target check, so a step whose target has gone still counts as finished and
    // cannot keep the sequence running.
    r.done = true;
    GameObject* target = r.target.get();
    if (!target) return;
    Transform& t = target->transform();
    switch (r.step.kind) {
        case FeedbackKind::ShakeTransform:
        case FeedbackKind::ShakeCamera: t.setLocalPosition(r.value.end(t.localPosition())); break;
        case FeedbackKind::PunchScale: t.setLocalScale(r.value.end(t.localScale())); break;
        case FeedbackKind::FlashColour:
            for (auto& [sr, c] : r.sprites)
                if (SpriteRenderer* s = sr.get()) s->color = c.end(s->color);
            break;
        case FeedbackKind::PlaySound: break;
    }
}

}  // namespace eng
