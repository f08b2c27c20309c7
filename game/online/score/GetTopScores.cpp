/*
 * Fetches one level's top scores and logs one line per entry. `GetTopPlayerScores` starts the
 * routine, which sends the request, waits for it without blocking the frame, then parses the
 * answer; failures end in the log and no result reaches the caller.
 */
#include "game/online/score/GetTopScores.h"

#include "engine/base/Log.h"
#include "game/online/score/JsonHelper.h"
#include "game/online/score/ScoreServer.h"

void GetTopScores::describe(eng::TypeBuilder<GetTopScores>& t) {
    t.field("numberOfScores", &GetTopScores::numberOfScores)
        .field("softwareId", &GetTopScores::softwareId)
        .field("levelName", &GetTopScores::levelName)
        .field("baseUrl", &GetTopScores::baseUrl)
        .field("requestTimeout", &GetTopScores::requestTimeout);
    t.handler("GetTopPlayerScores", &GetTopScores::GetTopPlayerScores);
}

// Returns before the answer has arrived, so a caller cannot expect the scores to be logged yet.
void GetTopScores::GetTopPlayerScores() { startRoutine(DownloadTopScores(), "DownloadTopScores"); }

eng::Routine GetTopScores::DownloadTopScores() {
    // An address from scene data wins over the configured one and goes through `trimBase` first.
    std::string base = baseUrl.empty() ? ScoreServer::baseAddress() : ScoreServer::trimBase(baseUrl);
    auto request = ScoreServer::makeTopScoresRequest(base, numberOfScores, softwareId, levelName, requestTimeout);
    request->send();
    // The local shared pointer keeps the request alive across the wait, so its result and text can
    // be read afterwards.
    co_await std::static_pointer_cast<eng::AsyncOperation>(request);
    if (request->result() == eng::HttpResult::Success) {
        std::string error;
        auto list = JsonHelper::FromJson<GetTopScoreData>(request->text(), error);
        // No list means the text could not be read, and `error` says why. A valid but empty list
        // is not an error and logs nothing.
        if (!list) {
            eng::Log::error("Lỗi khi đọc danh sách điểm số: " + error);
        } else {
            for (const GetTopScoreData& r : *list)
                eng::Log::info("Người chơi: " + r.playerName + ", Điểm số: " + ScoreServer::decimal(r.score));
        }
    } else {
        // Reached when the request itself did not succeed; its body is then not parsed.
        eng::Log::error("Lỗi khi nhận danh sách điểm số: " + request->error());
    }
}
