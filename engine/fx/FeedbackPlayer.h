#pragma once
// A feedback player: a short sequence of effect steps (shakes, flashes, punches, sounds) set in
// scene data and played on request.
//
//   {"type": "FeedbackPlayer", "fields": {"steps": [
//       {"kind": "ShakeCamera", "duration": 0.3, "amplitude": 0.2, "axes": [1, 0, 0]},
//       {"kind": "FlashColour", "target": {"ref": "../wall"}, "duration": 0.15, "colour": [1, 0.3, 0.3, 1]},
//       {"kind": "PlaySound", "sound": "hit", "delay": 0.05}]}}
//
// Steps, each starting `delay` seconds after play() and lasting `duration` seconds:
// - ShakeTransform: shakes the target's local position (the player's own object when no target)
//   by up to `amplitude` × intensity on the `axes`, changing direction `frequency` times a
//   second and fading out; it ends where it began.
// - ShakeCamera: the same on the target, or on the main camera's object when no target is set.
// - FlashColour: tints the sprite renderers of the target and its active children towards
//   `colour` (all the way at intensity 1 or more) and fades back to their own colours.
// - PunchScale: grows the target's local scale by `amplitude` × intensity (a fraction of its
//   scale, on the `axes`) and back, in one swing.
// - PlaySound: plays the clip `sound` (a name as AudioClip::load takes it) at `volume`; with no
//   sound named, plays the target's AudioSource. It lasts no time of its own.
// Shakes, flashes and punches restore the original value when they end, when the player is
// stopped, replayed, disabled or destroyed; changes that other code made to the value while the
// effect ran are kept.
//
// play() starts every step afresh (a running sequence is stopped and restored first); steps
// without delay show their first state at once. Steps advance in the player's update on the
// scaled clock (time scale 0 holds them) unless `ignoreTimeScale` is set. Intensity scales the
// amplitudes; the position given to play() is kept in playPosition() for steps and code that
// place things there (none of the built-in steps moves).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace eng {

enum class FeedbackKind : std::uint8_t { ShakeTransform, ShakeCamera, FlashColour, PunchScale, PlaySound };

struct FeedbackStep {
    FeedbackKind kind = FeedbackKind::ShakeTransform;
    Ref<GameObject> target;
    float delay = 0;
    float duration = 0.2f;
    float amplitude = 0.1f;
    Vec3 axes{1, 1, 0};
    float frequency = 20;  // direction changes per second (shakes)
    Color colour = Color::white();
    std::string sound;
    float volume = 1;

    static void describe(RecordBuilder<FeedbackStep>& r) {
        r.enumField("kind", &FeedbackStep::kind,
                    {{"ShakeTransform", FeedbackKind::ShakeTransform},
                     {"ShakeCamera", FeedbackKind::ShakeCamera},
                     {"FlashColour", FeedbackKind::FlashColour},
                     {"PunchScale", FeedbackKind::PunchScale},
                     {"PlaySound", FeedbackKind::PlaySound}})
            .field("target", &FeedbackStep::target)
            .field("delay", &FeedbackStep::delay)
            .field("duration", &FeedbackStep::duration)
            .field("amplitude", &FeedbackStep::amplitude)
            .field("axes", &FeedbackStep::axes)
            .field("frequency", &FeedbackStep::frequency)
            .field("colour", &FeedbackStep::colour)
            .field("sound", &FeedbackStep::sound)
            .field("volume", &FeedbackStep::volume);
    }
};

class FeedbackPlayer : public Component {
public:
    std::vector<FeedbackStep> steps;
    bool ignoreTimeScale = false;

    static void describe(TypeBuilder<FeedbackPlayer>& t) {
        t.field("steps", &FeedbackPlayer::steps).field("ignoreTimeScale", &FeedbackPlayer::ignoreTimeScale);
        t.handler("play", static_cast<void (FeedbackPlayer::*)()>(&FeedbackPlayer::play));
        t.handler("stop", &FeedbackPlayer::stop);
    }

    FeedbackPlayer();
    ~FeedbackPlayer() override;
    FeedbackPlayer(const FeedbackPlayer&) = delete;
    FeedbackPlayer& operator=(const FeedbackPlayer&) = delete;

    // At the player's own position, intensity 1.
    void play();
    void play(const Vec3& position, float intensity);
    // Ends every running step, restoring what it changed.
    void stop();
    bool isPlaying() const;

    Vec3 playPosition() const { return position_; }
    float intensity() const { return intensity_; }
    float elapsed() const { return elapsed_; }

    // Moves the running sequence on by `seconds` (update does this each frame).
    void advance(float seconds);

    void update() override;
    void onDisable() override;

private:
    struct Running;
    void beginStep(Running& r);
    void applyStep(Running& r, float progress);
    void endStep(Running& r);

    std::vector<Running> running_;
    Vec3 position_;
    float intensity_ = 1;
    float elapsed_ = 0;
    int playFrame_ = -1;
};

}  // namespace eng
