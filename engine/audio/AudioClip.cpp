/*
 * Turns a sound's name into a shared clip and works out its length without decoding any audio.
 * load() normalises the name, looks in the process-wide cache, has resolveName() find the asset,
 * then hands the file's bytes to the WAV or Ogg reader. The readers touch no shared state, while
 * load() and clearCache() work on the one cache with no lock of their own. Clips are shared
 * between the cache and their callers, and each tells the audio device when it is destroyed.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace eng {
namespace {

// Low byte first whatever the host's byte order, and with no alignment needed: bytes 44 AC (hex)
// give 0xAC44, or 44100. The caller checks that the bytes exist.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would
    // overflow at << 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t u64(const unsigned char* p) { return u32(p) | (static_cast<std::uint64_t>(u32(p + 4)) << 32); }

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;   // by asset path
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> byName;  // by the name asked for
    // Names not found and paths not readable. It only limits warnings to one each; the search
    // still runs every time, so a file added later is found.
    std::unordered_set<std::string> missing;
};

Cache& cache() {
    static Cache* c = new Cache();  // lives to the end of the process
    return *c;
}

// "sound/<name>" normalised, or nothing when the name is empty or leaves sound/.
std::optional<std::string> soundBase(std::string_view name) {
    std::string raw(name);
    for (char& c : raw)
        if (c == '\\') c = '/';
    // Checked before the prefix goes on, since "/x" would otherwise become "sound//x" and no
    // longer look absolute.
    if (raw.empty() || raw.front() == '/' || (raw.size() >= 2 && raw[1] == ':')) return std::nullopt;
    auto norm = Resources::normalise(raw.rfind("sound/", 0) == 0 ? raw : "sound/" + raw);
    // "sound/" is 6 characters long, so at least one more must follow it.
    if (!norm || norm->rfind("sound/", 0) != 0 || norm->size() <= 6) return std::nullopt;
    return norm;
}

}  // namespace

// Walks the chunks until "data", which ends the search: "fmt " must come before it, and a "fact"
// chunk counts only if it does too.
std::optional<AudioInfo> AudioClip::readWavInfo(const unsigned char* d, std::size_t n) {
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return std::nullopt;
    std::size_t pos = 12;
    bool haveFmt = false;
    std::uint16_t format = 0, channels = 0, blockAlign = 0;
    std::uint32_t rate = 0, byteRate = 0;
    std::optional<std::uint32_t> factSamples;
    while (pos + 8 <= n) {
        const unsigned char* c = d + pos;
        // Held in 64 bits so that adding the padding to a size near the 32-bit limit can't wrap.
        std::uint64_t size = u32(c + 4);
        std::size_t body = pos + 8;
        std::uint64_t avail = n - body;
        if (std::memcmp(c, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return std::nullopt;
            format = u16(d + body);
            channels = u16(d + body + 2);
            rate = u32(d + body + 4);
            byteRate = u32(d + body + 8);
            blockAlign = u16(d + body + 12);
            haveFmt = true;
        } else if (std::memcmp(c, "fact", 4) == 0 && size >= 4 && avail >= 4) {
            factSamples = u32(d + body);
        } else if (std::memcmp(c, "data", 4) == 0) {
            if (!haveFmt || channels == 0 || rate == 0) return std::nullopt;
            std::uint64_t dataSize = size < avail ? size : avail;  // streamed files overstate it
            AudioInfo info;
            info.frequency = static_cast<int>(rate);
            info.channels = channels;
            bool linear = format == 1 || format == 3 || format == 0xFFFE;
            // Here one block holds one sample for every channel: 176400 bytes with a blockAlign of
            // 4 give 44100 samples. Other formats pack several samples into a block, so they use
            // the "fact" count or, failing that, estimate from the byte rate.
            if (linear && blockAlign > 0) {
                info.samples = static_cast<std::int64_t>(dataSize / blockAlign);
            } else if (factSamples) {
                info.samples = *factSamples;
            } else if (byteRate > 0) {
                info.samples = static_cast<std::int64_t>(static_cast<double>(dataSize) / byteRate * rate);
            } else {
                return std::nullopt;
            }
            return info;
        }
        // Chunks start at even offsets, so an odd size has a pad byte after it: a body at 20 of
        // size 5 puts the next chunk at 26.
        pos = body + size + (size & 1);
        if (pos < body) return std::nullopt;  // overflow
    }
    return std::nullopt;
}

// Steps from page to page; the first page gives channels and rate, and the last usable position
// gives the length.
std::optional<AudioInfo> AudioClip::readOggInfo(const unsigned char* d, std::size_t n) {
    std::size_t pos = 0;
    bool first = true;
    std::uint32_t serial = 0;
    AudioInfo info;
    std::int64_t preSkip = 0;
    std::int64_t lastGranule = -1;
    while (pos + 27 <= n) {
        const unsigned char* p = d + pos;
        if (std::memcmp(p, "OggS", 4) != 0) {
            if (first) return std::nullopt;
            ++pos;  // resynchronise on damaged data
            continue;
        }
        std::size_t segs = p[26];
        if (pos + 27 + segs > n) break;
        std::size_t bodyLen = 0;
        // The body's length is the sum of the segment table: 17 entries of 255 and one of 165 make
        // 4500 bytes.
        for (std::size_t i = 0; i < segs; ++i) bodyLen += p[27 + i];
        std::size_t body = pos + 27 + segs;
        // A page cut off by the end of the data stops the walk, and the length comes from the
        // pages before it.
        if (body + bodyLen > n) break;
        std::uint32_t pageSerial = u32(p + 14);
        std::uint64_t granule = u64(p + 6);
        if (first) {
            first = false;
            serial = pageSerial;
            const unsigned char* b = d + body;
            if (bodyLen >= 16 && b[0] == 1 && std::memcmp(b + 1, "vorbis", 6) == 0) {
                info.channels = b[11];
                info.frequency = static_cast<int>(u32(b + 12));
            } else if (bodyLen >= 19 && std::memcmp(b, "OpusHead", 8) == 0) {
                info.channels = b[9];
                preSkip = u16(b + 10);
                info.frequency = 48000;  // Opus positions count at 48 kHz whatever the input rate
            } else {
                return std::nullopt;
            }
            // A rate too large for int turns negative in the cast and is refused here as well.
            if (info.channels <= 0 || info.frequency <= 0) return std::nullopt;
        } else if (pageSerial == serial && granule != ~0ULL) {
            lastGranule = static_cast<std::int64_t>(granule);
        }
        pos = body + bodyLen;
    }
    if (first) return std::nullopt;
    // Opus positions include the samples dropped at the start: 48312 with a preSkip of 312 leaves
    // 48000, one second. With no position seen the length is 0, yet the clip is still valid.
    info.samples = lastGranule > preSkip ? lastGranule - preSkip : 0;
    return info;
}

std::optional<std::string> AudioClip::resolveName(std::string_view name, bool logRefusal) {
    auto norm = soundBase(name);
    if (!norm) {
        if (logRefusal) Log::warning("audio clip name refused: \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    // Only these exact lower-case endings count as extensions; "hit.mp3" is tried as
    // "hit.mp3.wav", then "hit.mp3.ogg".
    if (endsWith(*norm, ".wav") || endsWith(*norm, ".ogg")) {
        if (Resources::exists(*norm)) return norm;
        return std::nullopt;
    }
    // The order matters: when both files exist, the WAV wins.
    for (const char* ext : {".wav", ".ogg"})
        if (Resources::exists(*norm + ext)) return *norm + ext;
    return std::nullopt;
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view name) {
    Cache& c = cache();
    auto norm = soundBase(name);
    if (!norm) {
        Log::warning("audio clip name refused: \"" + std::string(name) + "\"");
        return nullptr;
    }
    // A name seen before skips the search on disk (sounds are played by name many times a second).
    if (auto it = c.byName.find(*norm); it != c.byName.end()) return it->second;
    auto path = resolveName(name);
    if (!path) {
        if (c.missing.insert(*norm).second) Log::warning("audio clip \"" + std::string(name) + "\" not found under sound/");
        return nullptr;
    }
    // "hit" and "hit.wav" reach the same path, so the second spelling gets the first one's clip
    // and its own byName entry.
    if (auto it = c.clips.find(*path); it != c.clips.end()) {
        c.byName.emplace(*norm, it->second);
        return it->second;
    }
    // The whole file is needed, as an Ogg length comes from its last page.
    auto bytes = Resources::readBytes(*path);
    std::optional<AudioInfo> info;
    if (bytes) {
        info = endsWith(*path, ".wav") ? readWavInfo(bytes->data(), bytes->size())
                                       : readOggInfo(bytes->data(), bytes->size());
    }
    if (!info) {
        if (c.missing.insert(*path).second) Log::warning("audio clip \"" + std::string(name) + "\": cannot read " + *path);
        return nullptr;
    }
    std::filesystem::path file = *Resources::resolve(*path);
    // The stem drops the folder, so "sound/a/hit.wav" and "sound/b/hit.wav" are both named "hit";
    // assetPath tells them apart.
    auto clip = std::make_shared<AudioClip>(file.stem().string(), file, *info, *path);
    // The bytes are moved out, so this must come after the header is read.
    if (Resources::mountFor(*path)) clip->setBytes(std::make_shared<const std::vector<unsigned char>>(std::move(*bytes)));
    c.clips.emplace(*path, clip);
    c.byName.emplace(*norm, clip);
    return clip;
}

// Clips still held elsewhere live on, but the next load() of that name builds a separate one.
// Warnings already given can appear again.
void AudioClip::clearCache() {
    cache().clips.clear();
    cache().byName.clear();
    cache().missing.clear();
}

AudioClip::AudioClip(std::string name, std::filesystem::path file, AudioInfo info, std::string assetPath)
    : name_(std::move(name)), file_(std::move(file)), info_(info), assetPath_(std::move(assetPath)) {}

// Runs once the last owner lets go, which for a cached clip can't be before clearCache(). The
// device hears of it before another clip can reuse this address.
AudioClip::~AudioClip() { AudioDevice::instance().forgetClip(this); }

}  // namespace eng
