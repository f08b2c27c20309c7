/*
 * Tests the audio source component on the muted device, where a sound has a length but is not
 * heard. The fixture writes two silent clips into a temporary assets folder and installs the audio
 * system. Time advances only when a test runs frames, so lengths are checked by counting frames of
 * 1/60 s. Tests create sources through one helper, then change fields, play, pause or disable them
 * and look at whether they still play.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// A silent 16-bit mono WAV of `frames` samples at `rate`.
void writeWav(const fs::path& p, std::uint32_t rate, std::uint32_t frames) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    // Writes the bytes in memory order, which on a little-endian host is the order WAV uses.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 2 per
    // sample, so 8036 for 4000 samples.
    u32(36 + frames * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: one channel of 2 bytes per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(frames * 2);
    std::vector<char> zeros(frames * 2, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

class AudioSourceTest : public testing::Test {
protected:
    // The files are written before the assets root points at them, and the log is cleared last so
    // that messages from the setup do not count in a test.
    void SetUp() override {
        fs::path root = basekeep_test::makeTempDir("audio_source");
        writeWav(root / "sound/beep.wav", 8000, 4000);  // 0.5 s
        writeWav(root / "sound/long.wav", 8000, 16000);  // 2 s
        Paths::setAssetsRoot(root);
        AudioClip::clearCache();
        Engine::reset();
        AudioSystem::registerTypes();
        AudioSystem::install();
        Log::clear();
    }
    // The engine is reset first, so the sources are gone before the audio system they play through
    // is uninstalled.
    void TearDown() override {
        Engine::reset();
        AudioSystem::uninstall();
        AudioClip::clearCache();
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    }

    // Sources stay silent by default, so a test decides when the sound starts. The object owns the
    // source; the reference is good until the engine is reset.
    AudioSource& source(const char* clip, bool playOnAwake = false) {
        GameObject& o = GameObject::create("music");
        o.setActive(false);  // fields first, as a scene sets them, then awake and enable
        auto* s = o.addComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        s->clipName = clip;
        o.setActive(true);
        return *s;
    }

    // Frames of 1/60 s until the source stops (at most `limit`).
    int framesUntilSilent(AudioSource& s, int limit = 1000) {
        // A result equal to `limit` means the source was still playing; the limit keeps a looping
        // source from hanging the test.
        int n = 0;
        while (s.isPlaying() && n < limit) {
            Engine::runFrame(1.0f / 60);
            ++n;
        }
        return n;
    }
};

}  // namespace

TEST_F(AudioSourceTest, HeadlessPlaybackEndsAfterTheClipLengthOverPitch) {
    // The frame counts below hold only when the muted device keeps the time.
    ASSERT_TRUE(AudioDevice::instance().muted());
    // Frames are 0.5 s * 60 / |pitch|: 30 at 1, 15 at 2, 60 at 0.5. A negative pitch counts by its
    // size, so -1 gives 30 again.
    struct Case { float pitch; int frames; } cases[] = {{1, 30}, {2, 15}, {0.5f, 60}, {-1, 30}};
    for (auto c : cases) {
        AudioSource& s = source("beep");
        ASSERT_TRUE(s.clip());
        EXPECT_FLOAT_EQ(s.clip()->length(), 0.5f);
        s.pitch = c.pitch;
        s.play();
        EXPECT_TRUE(s.isPlaying());
        EXPECT_EQ(framesUntilSilent(s), c.frames) << "pitch " << c.pitch;
    }
    // Time scale does not slow sound down.
    Time::setTimeScale(0);
    AudioSource& s = source("beep");
    s.play();
    EXPECT_EQ(framesUntilSilent(s), 30);
    Time::setTimeScale(1);
}

TEST_F(AudioSourceTest, PlayOnAwakeLoopStopAndDisable) {
    AudioSource& awake = source("beep", true);
    EXPECT_TRUE(awake.isPlaying()) << "plays when enabled";
    AudioSource& looped = source("long");
    looped.loop = true;
    looped.play();
    // After 5 s the 0.5 s clip is long over, while the 2 s loop is 1 s into its third pass.
    Engine::runFrames(300);  // 5 s
    EXPECT_FALSE(awake.isPlaying());
    EXPECT_TRUE(looped.isPlaying());
    looped.loop = false;  // takes effect on the playing sound: it ends after the current pass
    // About 60 frames are left of that pass; 120 is one whole pass, the most it could take.
    EXPECT_LE(framesUntilSilent(looped), 120);
    EXPECT_FALSE(looped.isPlaying());

    AudioSource& s = source("long");
    s.play();
    Engine::runFrames(10);
    s.play();  // restarts from the beginning
    // A full 2 s. Had play() carried on from where it was, only 110 frames would be left.
    EXPECT_EQ(framesUntilSilent(s), 120);
    s.play();
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    // 200 frames are more than 3 s, longer than the clip, so it would be over if paused time
    // counted.
    Engine::runFrames(200);
    s.unPause();
    EXPECT_TRUE(s.isPlaying()) << "paused time does not count";
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    s.play();
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying()) << "disabling stops it";
    s.play();  // refused while disabled
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Log::containsPart("disabled audio source"));
    s.setEnabled(true);
    s.play();
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying()) << "deactivating stops it";
}

TEST_F(AudioSourceTest, OneShotsAndMissingClips) {
    // No clip of its own: one-shots bring theirs, so the source can still play them.
    AudioSource& s = source("");
    auto beep = AudioClip::load("beep");
    s.playOneShot(beep);
    s.playOneShot(beep, 0.5f);
    EXPECT_TRUE(s.isPlaying());
    // Counts sources, not sounds: two one-shots on one source make 1.
    EXPECT_EQ(AudioSystem::playingSources(), 1u);
    // The two one-shots overlap instead of queueing, so together they last 30 frames and not 60.
    EXPECT_EQ(framesUntilSilent(s), 30);
    // The list is tidied as frames run, so one more frame passes before it is checked.
    Engine::runFrame(1.0f / 60);
    EXPECT_EQ(AudioSystem::playingSources(), 0u) << "finished sources leave the per-frame list";

    Log::clear();
    s.clipName = "nothere";
    s.play();  // logs, plays nothing, does not crash
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Log::containsPart("nothere"));
    s.clipName = "../scenes/Boot";
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Log::containsPart("refused"));
    s.playOneShot(nullptr);
    EXPECT_FALSE(s.isPlaying());

    // A clip set in code travels with instantiate through its name.
    s.setClip(AudioClip::load("long"));
    // The name becomes the path under the assets root with its extension, although the clip was
    // loaded as "long".
    EXPECT_EQ(s.clipName, "sound/long.wav");
    auto* copy = instantiate(s);
    ASSERT_TRUE(copy);
    // The copy finds the same clip object by that name instead of loading a second one.
    EXPECT_EQ(copy->clip(), s.clip());
}
