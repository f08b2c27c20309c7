#pragma once
// A sound by name from assets/sound (WAV or OGG). Loading reads the file's header only, so a
// clip knows its length, rate and channels even with no sound device; the audio device decodes
// the samples when the clip is first played with sound on.
//
// Names: "hit", "hit.wav", "sound/hit" and "sound\\hit" all mean assets/sound/hit(.wav|.ogg).
// A name that leaves assets/sound ("../scenes/Boot", "sound/../x", an absolute path) is refused
// with a warning; a missing or unreadable file logs a warning (once per name) and gives nothing.
// A clip found in a loaded content bundle (a Resources mount) keeps its bytes, which the device
// decodes from memory; a loose file is decoded from its path.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AudioInfo {
    int frequency = 0;          // samples per second
    int channels = 0;
    std::int64_t samples = 0;   // per channel
    float length() const { return frequency > 0 ? static_cast<float>(static_cast<double>(samples) / frequency) : 0.0f; }
};

class AudioClip {
public:
    // Cached by resolved path: the same name gives the same clip.
    static std::shared_ptr<AudioClip> load(std::string_view name);
    // The asset path a name resolves to ("sound/hit.wav"), or nothing when refused or missing.
    static std::optional<std::string> resolveName(std::string_view name, bool logRefusal = false);
    // Header readers (pure; nothing when the bytes are not a file of that kind).
    static std::optional<AudioInfo> readWavInfo(const unsigned char* data, std::size_t size);
    static std::optional<AudioInfo> readOggInfo(const unsigned char* data, std::size_t size);
    static void clearCache();

    AudioClip(std::string name, std::filesystem::path file, AudioInfo info, std::string assetPath = {});
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }  // the file name without folder or extension
    const std::filesystem::path& file() const { return file_; }
    // The path under assets/ it was loaded from ("sound/hit.wav"); load() takes it back.
    const std::string& assetPath() const { return assetPath_; }
    float length() const { return info_.length(); }
    int frequency() const { return info_.frequency; }
    int channels() const { return info_.channels; }
    std::int64_t samples() const { return info_.samples; }
    // The file's bytes when the clip came from a bundle (no file on disk); null otherwise.
    const std::shared_ptr<const std::vector<unsigned char>>& bytes() const { return bytes_; }
    void setBytes(std::shared_ptr<const std::vector<unsigned char>> b) { bytes_ = std::move(b); }

private:
    std::string name_;
    std::filesystem::path file_;
    AudioInfo info_;
    std::string assetPath_;
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
