#pragma once
// Reads the score server's list reply: a bare JSON array of record objects.
//
// The reply is parsed on its own (never spliced into a wrapper text): only an array is a list;
// null, an object, a string, an empty body or one over 1 MiB is unreadable (nothing returned,
// `error` says why). An item that is not an object, whose `score` is not an integer in 32 bits, or
// whose text field is neither a string nor null, is skipped with a warning naming it. Keys that the
// record does not hold are ignored; missing keys keep the field's default.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/JsonRecords.h"
#include "game/online/score/ScoreServer.h"

class JsonHelper {
public:
    template <class T>
    struct Wrapper {
        std::vector<T> array;
    };

    template <class T>
    static std::optional<std::vector<T>> FromJson(std::string_view json, std::string& error) {
        std::vector<std::string> skipped;
        auto list = eng::readRecordList<T>(json, ScoreServer::kMaxReplyBytes, error, &skipped);
        for (const std::string& s : skipped) eng::Log::warning("Score list: skipped " + s);
        return list;
    }
};
