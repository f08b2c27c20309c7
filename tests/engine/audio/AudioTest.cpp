/*
 * Checks how clips get their length, rate and channels from WAV and Ogg headers, how names lead to
 * files or loaded bundles, and how muted playback keeps time. makeWav builds WAV input in memory
 * from a WavSpec; the AudioAssets fixture writes such files into a temp assets folder and points
 * the engine at it. Assets root and clip cache are process-wide, so the fixture sets the one and
 * empties the other both before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/data/AssetBundle.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

using Bytes = std::vector<unsigned char>;

// WAV numbers are little-endian, so the lowest byte goes first whatever the host's order: 0x1234
// is appended as 34 12.
void put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void put32(Bytes& b, std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); }
void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
}

// The defaults describe one second of 16-bit mono PCM. Format 1 is PCM and 3 is float; makeWav
// treats other values as compressed. Keep the field order, because the designated initialisers in
// the tests must follow it.
struct WavSpec {
    unsigned format = 1, channels = 1, rate = 8000, bits = 16;
    std::uint32_t frames = 8000;
    bool oddChunkFirst = false;      // a LIST chunk of odd size (padded) before "data"
    std::uint32_t statedDataSize = 0;  // 0: the real size
    std::uint32_t factFrames = 0;
};

Bytes makeWav(const WavSpec& s) {
    unsigned block = s.channels * s.bits / 8;
    // PCM and float take whole blocks: 8000 frames of 2 bytes are 16000 bytes. Other formats count
    // half a byte per frame, so 1000 frames are 500 bytes.
    std::uint32_t dataSize = s.format == 1 || s.format == 3 ? s.frames * block : s.frames / 2;
    Bytes b;
    tag(b, "RIFF");
    // The overall RIFF size stays 0 in these files, so a reader that passes the tests cannot
    // depend on it.
    put32(b, 0);
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, s.format);
    put16(b, s.channels);
    put32(b, s.rate);
    put32(b, s.format == 1 || s.format == 3 ? s.rate * block : s.rate / 2);
    put16(b, block);
    put16(b, s.bits);
    // For compressed data the byte count does not directly give the number of frames; the fact
    // chunk states it.
    if (s.factFrames) {
        tag(b, "fact");
        put32(b, 4);
        put32(b, s.factFrames);
    }
    if (s.oddChunkFirst) {
        tag(b, "LIST");
        // The stated size is 3 but four bytes follow, since RIFF pads odd chunks to an even
        // length. A reader that skips only 3 would miss the "data" tag by one byte.
        put32(b, 3);
        for (unsigned char c : {'a', 'b', 'c', '\0'}) b.push_back(c);
    }
    tag(b, "data");
    put32(b, s.statedDataSize ? s.statedDataSize : dataSize);
    b.resize(b.size() + dataSize, 0);
    return b;
}

void writeFile(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

fs::path oggFixture() { return basekeep_test::sourceDir() / "tests/engine/audio/data/tone.ogg"; }

// A private assets/ folder with a few clips, for the duration of one test.
class AudioAssets : public testing::Test {
protected:
    void SetUp() override {
        root_ = basekeep_test::makeTempDir("audio_assets");
        writeFile(root_ / "sound/beep.wav", makeWav({.rate = 8000, .frames = 4000}));  // 0.5 s
        writeFile(root_ / "sound/sub/long.wav", makeWav({.rate = 1000, .frames = 2000}));  // 2 s
        writeFile(root_ / "sound/broken.wav", Bytes{'R', 'I', 'F', 'F'});
        writeFile(root_ / "sound/tone.ogg", readFile(oggFixture()));
        // A valid clip outside sound/, so that refusing it proves the path rule and not just a
        // missing file.
        writeFile(root_ / "scenes/Boot.wav", makeWav({}));
        Paths::setAssetsRoot(root_);
        AudioClip::clearCache();
        Log::clear();
    }
    void TearDown() override {
        // Voices are stopped before the cache is emptied, so none plays on into the next test.
        AudioDevice::instance().stopAll();
        AudioClip::clearCache();
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
    }
    fs::path root_;
};

}  // namespace

TEST(AudioInfo, WavHeadersGiveLengthRateAndChannels) {
    struct Case {
        const char* what;
        WavSpec spec;
        int rate, channels;
        std::int64_t samples;
    } cases[] = {
        {"16-bit mono", {.rate = 8000, .frames = 8000}, 8000, 1, 8000},
        {"8-bit stereo", {.channels = 2, .rate = 22050, .bits = 8, .frames = 11025}, 22050, 2, 11025},
        {"32-bit float", {.format = 3, .rate = 48000, .bits = 32, .frames = 4800}, 48000, 1, 4800},
        {"odd chunk before data", {.rate = 8000, .frames = 800, .oddChunkFirst = true}, 8000, 1, 800},
        {"streamed size overstated", {.rate = 8000, .frames = 800, .statedDataSize = 0xFFFFFFFF}, 8000, 1, 800},
        {"compressed with fact chunk", {.format = 0x11, .rate = 8000, .bits = 4, .frames = 1000, .factFrames = 1000}, 8000, 1, 1000},
    };
    // The overstated row claims 0xFFFFFFFF bytes but holds 1600, so it gives 800 samples only if
    // the size is limited to the bytes present.
    for (const auto& c : cases) {
        Bytes b = makeWav(c.spec);
        auto info = AudioClip::readWavInfo(b.data(), b.size());
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->frequency, c.rate) << c.what;
        EXPECT_EQ(info->channels, c.channels) << c.what;
        EXPECT_EQ(info->samples, c.samples) << c.what;
    }
    Bytes good = makeWav({});
    Bytes noFmt = good;
    // Offset 12 is the "fmt " tag, after "RIFF", the size and "WAVE" at four bytes each; the rest
    // of the header stays intact.
    std::memcpy(noFmt.data() + 12, "junk", 4);
    Bytes bad[] = {Bytes{}, Bytes(good.begin(), good.begin() + 20), noFmt, Bytes(100, 0)};
    for (const auto& b : bad) EXPECT_FALSE(AudioClip::readWavInfo(b.data(), b.size()));
}

TEST(AudioInfo, OggLengthComesFromTheLastPage) {
    Bytes ogg = readFile(oggFixture());
    ASSERT_FALSE(ogg.empty());
    auto info = AudioClip::readOggInfo(ogg.data(), ogg.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frequency, 44100);
    EXPECT_EQ(info->channels, 1);
    // At 44100 Hz the tolerance of 0.001 s is about 44 samples.
    EXPECT_NEAR(info->length(), 0.5f, 0.001f);
    // Cut short, the length is what the remaining pages reach; never more.
    auto cut = AudioClip::readOggInfo(ogg.data(), ogg.size() / 2);
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->length(), 0.5f);
    Bytes wav = makeWav({});
    EXPECT_FALSE(AudioClip::readOggInfo(wav.data(), wav.size()));
    // Ten bytes are less than one Ogg page header, which takes at least 27.
    EXPECT_FALSE(AudioClip::readOggInfo(ogg.data(), 10));
}

TEST_F(AudioAssets, ClipsLoadByNameInsideTheSoundFolderOnly) {
    auto beep = AudioClip::load("beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->name(), "beep");
    EXPECT_FLOAT_EQ(beep->length(), 0.5f);
    // This compares the clips' handles, not their contents, so all spellings must lead to the one
    // cached clip.
    for (const char* same : {"beep.wav", "sound/beep", "sound\\beep", "./beep"}) EXPECT_EQ(AudioClip::load(same), beep) << same;
    auto longClip = AudioClip::load("sound\\sub\\long");
    ASSERT_TRUE(longClip);
    EXPECT_FLOAT_EQ(longClip->length(), 2.0f);
    auto tone = AudioClip::load("tone");
    ASSERT_TRUE(tone);
    EXPECT_NEAR(tone->length(), 0.5f, 0.001f);

    for (const char* refused : {"../scenes/Boot", "sound/../scenes/Boot", "/etc/passwd", "", "sound/", "sub/../../x"}) {
        // Cleared for each name, so that an earlier refusal cannot count for this one.
        Log::clear();
        EXPECT_FALSE(AudioClip::load(refused)) << refused;
        EXPECT_TRUE(Log::containsPart("refused")) << refused;
    }
    Log::clear();
    EXPECT_FALSE(AudioClip::load("nothere"));
    EXPECT_FALSE(AudioClip::load("nothere"));
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Warning).size(), 1u) << "a missing clip is reported once";
    EXPECT_TRUE(Log::containsPart("nothere"));
    EXPECT_FALSE(AudioClip::load("broken"));
    EXPECT_TRUE(Log::containsPart("broken"));
}

TEST_F(AudioAssets, MutedVoicesPlayForTheClipLengthOverPitch) {
    AudioDevice& dev = AudioDevice::instance();
    ASSERT_TRUE(dev.muted());
    auto clip = AudioClip::load("beep");  // 0.5 s
    ASSERT_TRUE(clip);
    struct Case { float pitch; float stillPlayingAt; float endedBy; } cases[] = {
        {1.0f, 0.45f, 0.51f}, {2.0f, 0.2f, 0.26f}, {0.5f, 0.95f, 1.01f}, {-1.0f, 0.45f, 0.51f}};
    // A voice lasts the clip length over the size of the pitch: 0.5 s takes 0.25 s at pitch 2, 1 s
    // at 0.5, and the same 0.5 s at -1 as at 1. Steps add up, so the second advance passes only
    // the difference.
    for (auto c : cases) {
        auto v = dev.play(clip, {.pitch = c.pitch});
        EXPECT_TRUE(dev.isPlaying(v));
        dev.advance(c.stillPlayingAt);
        EXPECT_TRUE(dev.isPlaying(v)) << "pitch " << c.pitch;
        dev.advance(c.endedBy - c.stillPlayingAt);
        EXPECT_FALSE(dev.isPlaying(v)) << "pitch " << c.pitch;
    }
    // Sixty frames of 1/60 s end a 0.5 s clip; frame-sized steps do not drift past it.
    auto v = dev.play(clip, {});
    int frames = 0;
    // The limit of 100 ends the loop should the voice never stop.
    while (dev.isPlaying(v) && frames < 100) {
        dev.advance(1.0f / 60);
        ++frames;
    }
    // 0.5 s times 60 is 30. Sums of 1/60 are inexact in float, so the exact count also shows that
    // rounding costs no extra frame.
    EXPECT_EQ(frames, 30);

    auto looped = dev.play(clip, {.loop = true});
    auto stalled = dev.play(clip, {.pitch = 0});
    auto stopped = dev.play(clip, {});
    auto paused = dev.play(clip, {});
    dev.setPaused(paused, true);
    dev.stop(stopped);
    // Ten seconds is twenty clip lengths, so a voice that still plays does so because it loops,
    // has pitch 0 or is paused.
    dev.advance(10);
    EXPECT_TRUE(dev.isPlaying(looped));
    EXPECT_TRUE(dev.isPlaying(stalled));
    EXPECT_FALSE(dev.isPlaying(stopped));
    EXPECT_TRUE(dev.isPlaying(paused));
    EXPECT_NEAR(dev.position(looped), 0.0f, 1e-4f);  // 10 s is a whole number of 0.5 s loops
    dev.setPaused(paused, false);
    // The pause held the voice at its start, so it needs its full 0.5 s now. The looping voice
    // moves too and ends up about 0.1 s into its clip.
    dev.advance(0.6f);
    EXPECT_FALSE(dev.isPlaying(paused));
    dev.setLoop(looped, false);
    // From about 0.1 s, another 0.5 s passes the clip's end, which now stops the voice.
    dev.advance(0.5f);
    EXPECT_FALSE(dev.isPlaying(looped));

    // Old handles stay dead when their slot is reused.
    auto fresh = dev.play(clip, {});
    EXPECT_TRUE(dev.isPlaying(fresh));
    EXPECT_FALSE(dev.isPlaying(stopped));
    // 0 is the handle of no voice, and it is also what play returns when there is no clip.
    EXPECT_FALSE(dev.isPlaying(0));
    EXPECT_EQ(dev.play(nullptr, {}), 0u);
}

TEST_F(AudioAssets, AClipInALoadedBundleKeepsItsBytesAndALooseOneItsPath) {
    Bytes voice = makeWav({.rate = 8000, .frames = 8000});  // 1 s
    std::string error;
    ASSERT_TRUE(writeBundle(root_ / "voices.bundle", {}, {{"sound/voice/hello.wav", voice}}, error)) << error;
    auto bundle = AssetBundle::openFile(root_ / "voices.bundle", error);
    ASSERT_TRUE(bundle) << error;
    bundle->setIdentity("voices", "00000000000000000000000000000001");
    EXPECT_FALSE(AudioClip::load("voice/hello"));
    // The failed load above may be remembered, as missing names are reported once; emptying the
    // cache lets the name be looked up again.
    AudioClip::clearCache();
    AssetBundles::add(bundle);
    auto hello = AudioClip::load("voice/hello");
    ASSERT_TRUE(hello);
    EXPECT_FLOAT_EQ(hello->length(), 1.0f);
    ASSERT_TRUE(hello->bytes());
    EXPECT_EQ(*hello->bytes(), voice);
    auto beep = AudioClip::load("beep");
    ASSERT_TRUE(beep);
    EXPECT_FALSE(beep->bytes()) << "a loose file is decoded from its path";
    // The fixture does not unload bundles, so the test does it, or the voice clip would stay
    // available to later tests.
    AssetBundles::unloadAll();
}
