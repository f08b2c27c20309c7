#pragma once
// A component that plays a clip. `clip` in scene data is a clip name as AudioClip::load takes it
// ("hit", "sound\\hit"); code may also set the clip itself with setClip.
//
// - play() starts the clip from the beginning (restarting it if it plays); stop() ends it and
//   every one-shot of this source; isPlaying() is true while the clip or a one-shot still plays.
// - playOnAwake: plays when the component is enabled on an active object (each time).
// - Disabling the component or deactivating its object stops it.
// - volume, pitch, loop and mute take effect on a playing sound at the next frame; muted devices
//   (headless, no sound card) still time the sound by its length over |pitch| on the engine's
//   real clock, so isPlaying ends when it would with sound.
// - spatialBlend, minDistance, maxDistance and rolloffMode are kept for scene data and code that
//   reads them; the mixer plays every source as 2D sound.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"

namespace eng {

enum class AudioRolloffMode : std::uint8_t { Logarithmic, Linear, Custom };

class AudioSource : public Component {
public:
    std::string clipName;  // the "clip" field
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    std::int32_t priority = 128;

    static void describe(TypeBuilder<AudioSource>& t) {
        t.field("clip", &AudioSource::clipName)
            .field("volume", &AudioSource::volume)
            .field("pitch", &AudioSource::pitch)
            .field("loop", &AudioSource::loop)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .field("mute", &AudioSource::mute)
            .field("spatialBlend", &AudioSource::spatialBlend)
            .field("minDistance", &AudioSource::minDistance)
            .field("maxDistance", &AudioSource::maxDistance)
            .enumField("rolloffMode", &AudioSource::rolloffMode,
                       {{"Logarithmic", AudioRolloffMode::Logarithmic},
                        {"Linear", AudioRolloffMode::Linear},
                        {"Custom", AudioRolloffMode::Custom}})
            .field("priority", &AudioSource::priority);
    }

    ~AudioSource() override;

    // The clip (loaded from clipName on first use; nullptr when there is none or it is missing).
    AudioClipPtr clip();
    void setClip(AudioClipPtr clip);

    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    // A second sound over whatever plays, at volume × volumeScale; it does not loop and is not
    // restarted by play().
    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1);
    // Seconds into the clip (0 when not playing).
    float time() const;

    void onEnable() override;
    void onDisable() override;

    // The audio system's per-frame step: pushes changed settings to the device and drops voices
    // that ended. Returns false when nothing of this source plays any more.
    bool sync();

private:
    void track();
    void untrack();

    AudioClipPtr clip_;
    std::string loadedName_;
    bool clipResolved_ = false;
    std::uint32_t voice_ = 0;
    std::vector<std::uint32_t> oneShots_;
    bool paused_ = false;
    float syncedVolume_ = -1, syncedPitch_ = 0;
    bool syncedLoop_ = false;
    int trackIndex_ = -1;

    friend class AudioSystem;
};

}  // namespace eng
