#pragma once
// Downloads the top scores of one level and writes them to the log (a check of the server that
// scene bindings can call). Uses the HTTP client's default certificate validation.
#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/core/Routine.h"

class GetTopScores : public eng::Component {
public:
    struct GetTopScoreData {
        std::string _id;
        std::string softwareId;
        std::string levelName;
        std::string playerName;
        std::int32_t score = 0;

        static void describe(eng::RecordBuilder<GetTopScoreData>& r) {
            r.field("_id", &GetTopScoreData::_id)
                .field("softwareId", &GetTopScoreData::softwareId)
                .field("levelName", &GetTopScoreData::levelName)
                .field("playerName", &GetTopScoreData::playerName)
                .field("score", &GetTopScoreData::score);
        }
    };

    std::int32_t numberOfScores = 10;
    std::string softwareId = "softwareID";
    std::string levelName = "Level 1";
    // The score server's base address (the online settings' unless scene data sets one).
    std::string baseUrl;
    float requestTimeout = 30.0f;

    static void describe(eng::TypeBuilder<GetTopScores>& t);

    void GetTopPlayerScores();

private:
    eng::Routine DownloadTopScores();
};
