/*
 * Keeps volume and pause apart and sends the device one master volume made from both: 0 while
 * paused, otherwise the volume, so a volume set during a pause is heard once it ends.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioDevice.h"

namespace eng {
namespace {
float g_volume = 1;
bool g_paused = false;
}  // namespace

float AudioListener::volume() { return g_volume; }

void AudioListener::setVolume(float v) {
    g_volume = v < 0 ? 0 : (v > 1 ? 1 : v);
    AudioDevice::instance().setMasterVolume(g_paused ? 0 : g_volume);
}

bool AudioListener::pause() { return g_paused; }

void AudioListener::setPause(bool paused) {
    g_paused = paused;
    AudioDevice::instance().setMasterVolume(g_paused ? 0 : g_volume);
}

}  // namespace eng
