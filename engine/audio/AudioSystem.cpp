/*
 * Feeds real time to the audio device each frame and then syncs the sources that have something
 * playing. Sources add themselves when they start a sound and leave when `sync` reports nothing
 * left, when they stop or when they are destroyed. The list does not own them; each source stores
 * its own position in it, so removal needs no search.
 */
#include "engine/audio/AudioSystem.h"

#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

namespace eng {
namespace {

struct State {
    std::vector<AudioSource*> playing;
    HookId hook = 0, resetHook = 0;
    float lastRealtime = 0;
};

State& st() {
    static State s;
    return s;
}

}  // namespace

void AudioSystem::registerTypes() { registerComponent<AudioSource>("AudioSource"); }

void AudioSystem::install() {
    State& s = st();
    if (s.hook) return;
    // Start from now, so the first frame does not count the time before installation.
    s.lastRealtime = Time::realtimeSinceStartup();
    s.hook = Engine::addHook(FrameStage::BeginFrame, [] {
        State& s = st();
        float now = Time::realtimeSinceStartup();
        // A clock that stands still or goes back gives a step of 0.
        float dt = now > s.lastRealtime ? now - s.lastRealtime : 0.0f;
        s.lastRealtime = now;
        step(dt);
    });
    s.resetHook = Engine::addResetHook([] {
        st().lastRealtime = Time::realtimeSinceStartup();
        AudioDevice::instance().stopAll();
    });
}

void AudioSystem::uninstall() {
    State& s = st();
    if (s.hook) Engine::removeHook(s.hook);
    if (s.resetHook) Engine::removeHook(s.resetHook);
    s.hook = s.resetHook = 0;
}

void AudioSystem::step(float seconds) {
    // The device goes first, so that `sync` sees voices that ended in this very step.
    AudioDevice::instance().advance(seconds);
    auto& list = st().playing;
    // Goes backwards because `untrack` fills the gap with the last entry, which has then been
    // visited already: removing B from [A, B, C] moves C to index 1, and the loop goes on at 0.
    // The size check covers a list that shrank by more than one entry.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (i >= list.size()) continue;
        AudioSource* src = list[i];
        if (!src->sync()) untrack(src);
    }
}

std::size_t AudioSystem::playingSources() { return st().playing.size(); }

void AudioSystem::track(AudioSource* s) {
    if (s->trackIndex_ >= 0) return;
    s->trackIndex_ = static_cast<int>(st().playing.size());
    st().playing.push_back(s);
}

void AudioSystem::untrack(AudioSource* s) {
    auto& list = st().playing;
    int i = s->trackIndex_;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[i] != s) return;
    AudioSource* last = list.back();
    list[i] = last;
    last->trackIndex_ = i;
    list.pop_back();
    // Must come last: when `s` is itself the last entry, the line that updates `last` has just
    // written an index into it.
    s->trackIndex_ = -1;
}

}  // namespace eng
