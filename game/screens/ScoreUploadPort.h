#pragma once
// What the result screen needs of the score uploader: the level name and score of the upload,
// and the upload itself. The uploader component implements it next to eng::Component; the result
// screen finds it through its `uploadScore` reference with a dynamic_cast, so a scene without an
// uploader (or one whose reference points elsewhere) simply uploads nothing.
#include <cstdint>
#include <string>

class ScoreUploadPort {
public:
    virtual ~ScoreUploadPort() = default;
    virtual void setUploadLevelName(const std::string& levelName) = 0;
    virtual void setUploadScore(std::int32_t score) = 0;
    // Starts the upload of the stored player with the level and score set above; returns at once.
    virtual void SendScoreLevel() = 0;
};
