/*
 * Turns the component's public fields into device voices: one main voice that `play` restarts, and
 * a list of one-shots. Starting a sound also tracks the source, so that the audio system calls
 * `sync` each frame until no voice is left. The synced fields hold what the device was last told,
 * which lets `sync` notice plain writes to volume, pitch, loop and mute.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

AudioDevice& device() { return AudioDevice::instance(); }

}  // namespace

AudioSource::~AudioSource() {
    // The device holds its own reference to the clip, so the voices would play on without their
    // source. The tracking list holds a bare pointer, so it must be cleared too.
    device().stop(voice_);
    for (auto v : oneShots_) device().stop(v);
    untrack();
}

AudioClipPtr AudioSource::clip() {
    // Comparing names catches a direct write to `clipName`. A load that gave null is remembered as
    // well, so a missing clip is not looked up again until the name changes.
    if (!clipResolved_ || loadedName_ != clipName) {
        clip_ = clipName.empty() ? nullptr : AudioClip::load(clipName);
        loadedName_ = clipName;
        clipResolved_ = true;
    }
    return clip_;
}

void AudioSource::setClip(AudioClipPtr c) {
    clip_ = std::move(c);
    clipName = clip_ ? clip_->assetPath() : std::string();
    // Marks the name as already loaded; otherwise the next `clip()` would replace this object with
    // one loaded by name.
    loadedName_ = clipName;
    clipResolved_ = true;
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("Can not play a disabled audio source");
        return;
    }
    AudioClipPtr c = clip();
    device().stop(voice_);
    voice_ = 0;
    paused_ = false;
    // By now the old voice has been stopped, so playing with no clip leaves the main voice silent.
    if (!c) return;
    syncedVolume_ = mute ? 0 : volume;
    syncedPitch_ = pitch;
    syncedLoop_ = loop;
    voice_ = device().play(c, {syncedVolume_, loop, pitch});
    // `paused_` covers the one-shots too, so once it is cleared, those held by `pause` have to
    // resume.
    for (auto v : oneShots_) device().setPaused(v, false);
    track();
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
    if (!c) return;
    if (!isActiveAndEnabled()) {
        Log::warning("Can not play a disabled audio source");
        return;
    }
    // Drop ended handles here as well, so the list stays short when many one-shots start between
    // frames.
    std::erase_if(oneShots_, [](std::uint32_t v) { return !device().isPlaying(v); });
    // Volume 0.5 with scale 0.5 plays at 0.25. The result is not stored, and `sync` adjusts only
    // the main voice.
    float vol = (mute ? 0 : volume) * volumeScale;
    if (auto v = device().play(c, {vol, false, pitch})) oneShots_.push_back(v);
    track();
}

void AudioSource::stop() {
    device().stop(voice_);
    voice_ = 0;
    for (auto v : oneShots_) device().stop(v);
    oneShots_.clear();
    paused_ = false;
    untrack();
}

void AudioSource::pause() {
    paused_ = true;
    device().setPaused(voice_, true);
    for (auto v : oneShots_) device().setPaused(v, true);
}

void AudioSource::unPause() {
    paused_ = false;
    device().setPaused(voice_, false);
    for (auto v : oneShots_) device().setPaused(v, false);
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    if (device().isPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](std::uint32_t v) { return device().isPlaying(v); });
}

float AudioSource::time() const { return device().position(voice_); }

void AudioSource::onEnable() {
    if (playOnAwake && clip()) play();
}

void AudioSource::onDisable() { stop(); }

bool AudioSource::sync() {
    float vol = mute ? 0 : volume;
    if (voice_) {
        if (vol != syncedVolume_) device().setVolume(voice_, syncedVolume_ = vol);
        if (pitch != syncedPitch_) device().setPitch(voice_, syncedPitch_ = pitch);
        if (loop != syncedLoop_) device().setLoop(voice_, syncedLoop_ = loop);
        // Forget the handle once the voice has ended. Paused voices still count as playing in the
        // device, so a paused source stays tracked.
        if (!device().isPlaying(voice_)) voice_ = 0;
    }
    std::erase_if(oneShots_, [](std::uint32_t v) { return !device().isPlaying(v); });
    return voice_ != 0 || !oneShots_.empty();
}

void AudioSource::track() { AudioSystem::track(this); }
void AudioSource::untrack() { AudioSystem::untrack(this); }

}  // namespace eng
