#pragma once
// The process's sound output: SDL_mixer on the system's sound device, or muted.
//
// Muted is a normal state, not a failure: headless runs never open the device, and a machine
// without sound (Mix_OpenAudio fails) runs muted with one warning. Muted voices still keep time:
// a voice plays for the clip's length divided by its pitch on the clock fed to `advance` (the
// engine's unscaled frame time), so "is playing" ends when it would have with sound.
// With sound on, a voice is playing while its mixer channel is; pitch is kept but the mixer
// plays at the clip's own speed.
//
// Voices are handles (0 is none); a handle of a finished voice stays valid and reads as not
// playing. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

class AudioDevice {
public:
    using Voice = std::uint32_t;

    struct Params {
        float volume = 1;  // 0..1
        bool loop = false;
        float pitch = 1;   // 0 never advances; negative counts as its size
    };

    static AudioDevice& instance();

    // Opens the sound device; false when there is none (then muted). Harmless when open.
    bool open();
    void close();
    bool isOpen() const { return open_; }
    bool muted() const { return !open_; }

    Voice play(const AudioClipPtr& clip, const Params& params);
    void stop(Voice voice);
    void stopAll();
    bool isPlaying(Voice voice) const;
    // Seconds of the clip played so far (muted clock; 0 for a voice that ended).
    float position(Voice voice) const;
    void setVolume(Voice voice, float volume);
    void setLoop(Voice voice, bool loop);
    void setPitch(Voice voice, float pitch);
    void setPaused(Voice voice, bool paused);

    // Moves the muted clock and reaps voices that ended. The engine calls it once per frame.
    void advance(float seconds);
    std::size_t playingCount() const;

    // The listener's volume over all voices (0..1).
    void setMasterVolume(float volume);
    float masterVolume() const { return master_; }

    // Internal: drops the decoded samples of a clip being destroyed.
    void forgetClip(const AudioClip* clip);

private:
    AudioDevice() = default;
    struct Slot {
        std::uint16_t generation = 1;
        bool live = false;
        bool paused = false;
        AudioClipPtr clip;
        Params params;
        double elapsed = 0;  // clip seconds
        int channel = -1;
    };
    Slot* find(Voice v);
    const Slot* find(Voice v) const;
    void end(Slot& s);
    void applyVolume(const Slot& s);
    void* chunkFor(const AudioClip& clip);
    int freeChannel();

    bool open_ = false;
    bool warned_ = false;
    float master_ = 1;
    std::vector<Slot> slots_;
    std::vector<std::uint16_t> freeSlots_;
    std::vector<std::pair<const AudioClip*, void*>> chunks_;  // decoded samples (Mix_Chunk)
    std::vector<bool> channelBusy_;
};

}  // namespace eng
