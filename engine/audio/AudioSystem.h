#pragma once
// Puts audio in the frame loop. `install()` adds a BeginFrame hook that moves the audio clock by
// the real time since the previous frame (so muted sounds end on time, deterministically under
// the headless runner) and updates the playing sources; `Engine::reset` stops every sound.
#include <cstddef>

namespace eng {

class AudioSource;

class AudioSystem {
public:
    static void registerTypes();  // AudioSource, for scenes
    static void install();        // harmless to call again
    static void uninstall();
    static void step(float seconds);  // what the hook does each frame
    static std::size_t playingSources();

    // Bookkeeping for AudioSource.
    static void track(AudioSource* s);
    static void untrack(AudioSource* s);
};

}  // namespace eng
