#pragma once
// One score record: the body of an upload and an item of the downloaded list. Its JSON keys are
// the field names, in this order.
#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"

struct UploadScoreData {
    std::string deviceuniqueidentifier;
    std::string softwareId;
    std::string levelName;
    std::string playerName;
    std::int32_t score = 0;
    std::string description;

    static void describe(eng::RecordBuilder<UploadScoreData>& r) {
        r.field("deviceuniqueidentifier", &UploadScoreData::deviceuniqueidentifier)
            .field("softwareId", &UploadScoreData::softwareId)
            .field("levelName", &UploadScoreData::levelName)
            .field("playerName", &UploadScoreData::playerName)
            .field("score", &UploadScoreData::score)
            .field("description", &UploadScoreData::description);
    }
    bool operator==(const UploadScoreData&) const = default;
};
