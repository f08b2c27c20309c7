#pragma once
// The listener's global settings: one volume over every sound, and a pause for all of them.
namespace eng {

class AudioListener {
public:
    static float volume();
    static void setVolume(float volume);  // clamped to 0..1
    static bool pause();
    static void setPause(bool paused);
};

}  // namespace eng
