#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/base/Log.h"

namespace eng {
namespace {

constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;
// A handle keeps its slot number in the low 16 bits. Numbers start at 1, so that 0 can mean no
// voice, which leaves 65535 usable slots.
constexpr std::size_t kMaxVoices = 0xFFFF;
// A muted voice ends this close to its length: frame times summed in floating point land a hair
// short of a clip's exact length, and the sound must not run one frame long for that.
constexpr double kEndSlack = 1e-5;

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The ALSA library prints its complaints straight to standard error (eight lines at every start on
// a machine without a sound card). SDL loads it at run time, so its error hook is reached the same
// way: the messages become info lines of our log, echoed with --verbose only.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void alsaToLog(const char* /*file*/, int /*line*/, const char* function, int /*err*/, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    Log::info(std::string("ALSA: ") + (function ? std::string(function) + ": " : std::string()) + text);
}

void routeAlsaMessagesToLog() {
    static bool done = false;
    if (done) return;
    done = true;
    // Kept loaded to the end of the process: SDL shares this handle and the hook must outlive it.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;  // no ALSA here: SDL will not use it either
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&alsaToLog);
}

}  // namespace

AudioDevice& AudioDevice::instance() {
    static AudioDevice* device = new AudioDevice();  // lives to the end of the process
    return *device;
}

bool AudioDevice::open() {
    if (open_) return true;
    routeAlsaMessagesToLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (!warned_) Log::warning(std::string("no sound: ") + SDL_GetError() + "; running muted");
        warned_ = true;
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Said once, not as a warning: a machine without a sound card says it at every start.
        if (!warned_) Log::notice(std::string("no sound device (") + Mix_GetError() + "); running muted");
        warned_ = true;
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kInitialChannels);
    channelBusy_.assign(kInitialChannels, false);
    open_ = true;
    // Voices started while muted carry on silently; only new ones get sound.
    return true;
}

void AudioDevice::close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // The slots stay live without a channel, so their voices go on by the clock. `advance` counts
    // `elapsed` with sound on too, so they carry on from the right place.
    for (auto& s : slots_) s.channel = -1;
    // The channels were halted above; the mixer must not be reading samples when they are freed.
    for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
    chunks_.clear();
    channelBusy_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

// Splits a handle into slot number and generation: 0x00030005 is slot 5, stored at slots_[4], in
// generation 3. `end` raises the generation, so a handle from before it no longer matches even
// when the slot is in use again.
AudioDevice::Slot* AudioDevice::find(Voice v) {
    std::size_t index = v & 0xFFFF;
    if (v == 0 || index == 0 || index > slots_.size()) return nullptr;
    Slot& s = slots_[index - 1];
    return s.generation == (v >> 16) && s.live ? &s : nullptr;
}

const AudioDevice::Slot* AudioDevice::find(Voice v) const { return const_cast<AudioDevice*>(this)->find(v); }

void* AudioDevice::chunkFor(const AudioClip& clip) {
    for (auto& [c, chunk] : chunks_)
        if (c == &clip) return chunk;
    Mix_Chunk* chunk = nullptr;
    if (const auto& bytes = clip.bytes())  // from a content bundle: decoded from memory
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    else
        chunk = Mix_LoadWAV(clip.file().string().c_str());
    if (!chunk) {
        Log::warning("audio clip \"" + clip.name() + "\": cannot decode: " + Mix_GetError());
        return nullptr;
    }
    chunks_.emplace_back(&clip, chunk);
    return chunk;
}

// Takes the lowest idle channel, or doubles the pool (32, 64, 128, 256) and returns the first new
// one. With 256 busy it returns -1 and the voice runs silently. The channel is not marked busy
// here; `play` does that once the mixer has accepted it.
int AudioDevice::freeChannel() {
    for (std::size_t i = 0; i < channelBusy_.size(); ++i)
        if (!channelBusy_[i]) return static_cast<int>(i);
    int n = static_cast<int>(channelBusy_.size());
    if (n >= kMaxChannels) return -1;
    int grown = std::min(kMaxChannels, n * 2);
    Mix_AllocateChannels(grown);
    channelBusy_.resize(grown, false);
    return n;
}

void AudioDevice::applyVolume(const Slot& s) {
    // Both volumes scale the mixer's 0..128 range: voice 0.5 with master 0.5 gives 0.25 * 128 =
    // 32.
    if (s.channel >= 0)
        Mix_Volume(s.channel, static_cast<int>(std::lround(clamp01(s.params.volume) * clamp01(master_) * MIX_MAX_VOLUME)));
}

// Returns a handle even when decoding fails or no channel is free; such a voice has channel -1 and
// is timed like a muted one. Only a null clip or a full slot table gives 0.
AudioDevice::Voice AudioDevice::play(const AudioClipPtr& clip, const Params& params) {
    if (!clip) return 0;
    std::size_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (slots_.size() >= kMaxVoices) {
            Log::warning("too many sounds at once; \"" + clip->name() + "\" not played");
            return 0;
        }
        slots_.emplace_back();
        // Taken after the append, so it is the slot's number counted from 1, as `freeSlots_`
        // stores it too.
        index = slots_.size();
    }
    // The generation is left as `end` set it; resetting it would bring old handles back to life.
    Slot& s = slots_[index - 1];
    s.live = true;
    s.paused = false;
    s.clip = clip;
    s.params = params;
    s.elapsed = 0;
    s.channel = -1;
    if (open_) {
        if (auto* chunk = static_cast<Mix_Chunk*>(chunkFor(*clip))) {
            int ch = freeChannel();
            // The mixer takes a count of repeats: -1 repeats without end, 0 plays once.
            if (ch >= 0 && Mix_PlayChannel(ch, chunk, params.loop ? -1 : 0) == ch) {
                s.channel = ch;
                channelBusy_[ch] = true;
                applyVolume(s);
            }
        }
    }
    return (static_cast<Voice>(s.generation) << 16) | static_cast<Voice>(index);
}

void AudioDevice::end(Slot& s) {
    if (s.channel >= 0) {
        Mix_HaltChannel(s.channel);
        if (static_cast<std::size_t>(s.channel) < channelBusy_.size()) channelBusy_[s.channel] = false;
        s.channel = -1;
    }
    s.live = false;
    s.clip.reset();
    // After 65535 the counter wraps to 0 and moves on to 1, so a live slot never has generation 0.
    if (++s.generation == 0) s.generation = 1;
    // The slot's number comes from its address, so `s` must be an element of `slots_`, not a copy.
    freeSlots_.push_back(static_cast<std::uint16_t>(&s - slots_.data() + 1));
}

void AudioDevice::stop(Voice v) {
    if (Slot* s = find(v)) end(*s);
}

void AudioDevice::stopAll() {
    for (auto& s : slots_)
        if (s.live) end(s);
}

bool AudioDevice::isPlaying(Voice v) const {
    const Slot* s = find(v);
    if (!s) return false;
    // A paused voice still counts as playing, or `advance` and the owning source would drop it
    // before it could resume.
    if (s->channel >= 0) return s->paused || Mix_Playing(s->channel) != 0;
    if (s->params.loop) return true;
    double speed = std::fabs(s->params.pitch);
    double length = s->clip->length();
    // For a 2 s clip the limit is 1.99999, so a sum of 1.999995 already counts as ended. At pitch
    // 0 the clock stands still and the voice lasts until it is stopped.
    return speed == 0 || s->elapsed < length - kEndSlack;
}

float AudioDevice::position(Voice v) const {
    const Slot* s = find(v);
    if (!s) return 0;
    double length = s->clip->length();
    // 5 s into a looping 2 s clip reads as 1 s. The length test keeps fmod from dividing by zero.
    if (s->params.loop && length > 0) return static_cast<float>(std::fmod(s->elapsed, length));
    return static_cast<float>(std::min(s->elapsed, length));
}

void AudioDevice::setVolume(Voice v, float volume) {
    if (Slot* s = find(v)) {
        s->params.volume = volume;
        applyVolume(*s);
    }
}

void AudioDevice::setLoop(Voice v, bool loop) {
    if (Slot* s = find(v)) s->params.loop = loop;
}

void AudioDevice::setPitch(Voice v, float pitch) {
    if (Slot* s = find(v)) s->params.pitch = pitch;
}

void AudioDevice::setPaused(Voice v, bool paused) {
    Slot* s = find(v);
    if (!s || s->paused == paused) return;
    s->paused = paused;
    if (s->channel >= 0) {
        if (paused) Mix_Pause(s->channel);
        else Mix_Resume(s->channel);
    }
}

void AudioDevice::advance(float seconds) {
    // Written as a negation so that NaN becomes 0 as well as negative times. A step of 0 still
    // reaps voices whose channel has finished.
    if (!(seconds > 0)) seconds = 0;
    for (auto& s : slots_) {
        if (!s.live || s.paused) continue;
        s.elapsed += static_cast<double>(seconds) * std::fabs(s.params.pitch);
        if (!isPlaying((static_cast<Voice>(s.generation) << 16) | static_cast<Voice>(&s - slots_.data() + 1))) end(s);
    }
}

std::size_t AudioDevice::playingCount() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live && isPlaying((static_cast<Voice>(slots_[i].generation) << 16) | static_cast<Voice>(i + 1))) ++n;
    return n;
}

void AudioDevice::setMasterVolume(float volume) {
    master_ = clamp01(volume);
    for (auto& s : slots_)
        if (s.live) applyVolume(s);
}

void AudioDevice::forgetClip(const AudioClip* clip) {
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
        if (it->first != clip) continue;
        // Voices using the clip end first, which halts their channels before the samples are
        // freed.
        for (auto& s : slots_)
            if (s.live && s.clip.get() == clip) end(s);
        if (open_) Mix_FreeChunk(static_cast<Mix_Chunk*>(it->second));
        chunks_.erase(it);
        return;
    }
}

}  // namespace eng
