/*
 * Uploads score records, downloads the top list and shows it as rows. Uploads and downloads each
 * build a request and hand it to one helper, which reports back through a callback when the
 * request ends. The callbacks hold a reference to the component and their own cancellation handle,
 * so they can tell whether the component still exists and whether their result is still wanted. A
 * downloaded list lands in scores, the owner graph is told, and drawing is a separate step through
 * ShowHighScore or CreateHighScoreList.
 */
#include "game/online/score/UploadScore.h"

#include <exception>
#include <functional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/data/JsonRecords.h"
#include "engine/services/EventHub.h"
#include "engine/services/SettingsStore.h"
#include "game/online/score/HighScoreTable.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/online/score/JsonHelper.h"
#include "game/online/score/ScoreServer.h"
#include "game/shared/TessaryUtils.h"

namespace {

// Sends the request and, once it has ended (on the main thread, inside the frame's HTTP pump),
// completes its own completion and runs `then` with the outcome. Nothing here refers to the
// component that started it.
void sendWebRequestAsync(const eng::HttpRequestPtr& request, const std::shared_ptr<RequestCompletionSource>& completion,
                         std::function<void(const eng::HttpRequest&, bool)> then) {
    // The callback owns a share of the completion, so it stays valid even after the component has
    // moved on to another request.
    request->onCompleted([completion, then = std::move(then)](eng::AsyncOperation& op) {
        auto& r = static_cast<eng::HttpRequest&>(op);
        if (r.result() == eng::HttpResult::Success) {
            // The outcome is stored before the callback runs, because the callback is handed
            // completion->result.
            completion->SetResult(true);
        } else {
            eng::Log::error("Error: " + r.error());
            completion->SetResult(false);
        }
        // A standard exception from the callback ends here as a log line, so it does not travel up
        // into the HTTP pump that called it.
        try {
            then(r, completion->result);
        } catch (const std::exception& e) {
            eng::Log::error(std::string("UploadScore: ") + e.what());
        }
    });
    // Sent last, once the completion handler is in place, so a request that ends at once is still
    // reported.
    request->send();
}

}  // namespace

UploadScore::UploadScore() {
    // The default upload address follows the online settings; scene data may set its own.
    apiUrl = ScoreServer::baseAddress() + "/api/score";
}

void UploadScore::describe(eng::TypeBuilder<UploadScore>& t) {
    t.field("apiUrl", &UploadScore::apiUrl)
        .field("softwareId", &UploadScore::softwareId)
        .field("levelName", &UploadScore::levelName)
        .field("playerName", &UploadScore::playerName)
        .field("score", &UploadScore::score)
        .field("numberOfScores", &UploadScore::numberOfScores)
        .field("onHighScoreDownload", &UploadScore::onHighScoreDownload)
        .field("scores", &UploadScore::scores)
        .field("deviceUniqueIdentifier", &UploadScore::deviceUniqueIdentifier)
        .field("deviceUniqueIdentifier_test", &UploadScore::deviceUniqueIdentifier_test)
        .field("owner", &UploadScore::owner)
        .field("finishLoadHighscore", &UploadScore::finishLoadHighscore)
        .field("uploadScore", &UploadScore::uploadScore)
        .field("rankingPanel", &UploadScore::rankingPanel)
        .field("target", &UploadScore::target)
        .field("level", &UploadScore::level)
        .field("highscoreSlot", &UploadScore::highscoreSlot)
        .field("SpritesOject", &UploadScore::SpritesOject)
        .field("nameGUICounter", &UploadScore::nameGUICounter)
        .field("numberHighScoreTest", &UploadScore::numberHighScoreTest)
        .field("nameLenghtTest", &UploadScore::nameLenghtTest)
        .field("minMax", &UploadScore::minMax)
        .field("timeGetHighScore", &UploadScore::timeGetHighScore)
        .field("Init", &UploadScore::Init)
        .field("ScoreHasChange", &UploadScore::ScoreHasChange)
        .field("ScoreKey", &UploadScore::ScoreKey)
        .field("avartarKey", &UploadScore::avartarKey)
        .field("nameKey", &UploadScore::nameKey)
        .field("baseUrl", &UploadScore::baseUrl)
        .field("requestTimeout", &UploadScore::requestTimeout);
    // These are the methods that scene data can call by name; renaming a string here breaks the
    // scenes that use it.
    t.handler("SendScoreLevel", &UploadScore::SendScoreLevel)
        .handler("SendScoreTest", &UploadScore::SendScoreTest)
        .handler("SendScoreInPlayerPrefs", &UploadScore::SendScoreInPlayerPrefs)
        .handler("GetTopPlayerScores", &UploadScore::GetTopPlayerScores)
        .handler("TestGetTopPlayerScores", &UploadScore::TestGetTopPlayerScores)
        .handler("ShowHighScore", &UploadScore::ShowHighScore)
        .handler("CreateHighScoreList", &UploadScore::CreateHighScoreList)
        .handler("DeleteListHighScore", &UploadScore::DeleteListHighScore)
        .handler("ShowCharacterInfo", &UploadScore::ShowCharacterInfo);
}

void UploadScore::awake() { eng::EventHub::get().addListener("GameManagerInit", this, &UploadScore::GameManagerInit); }

// Score events are heard from here on, so one raised between awake and start does not reach this
// component, whereas GameManagerInit is already heard from awake.
void UploadScore::start() {
    auto& hub = eng::EventHub::get();
    hub.addListener("GetTopPlayerScores", this, &UploadScore::TestGetTopPlayerScoresEvent);
    hub.addListener("SendScoreToServer", this, &UploadScore::SendScoreToServerEvent);
    hub.addListener("ChangeScore", this, &UploadScore::ChangeScore);
    // The panel stays hidden until CreateHighScoreList turns it on.
    if (auto* panel = rankingPanel.get()) panel->setActive(false);
}

void UploadScore::onDestroy() { eng::EventHub::get().removeAllFor(this); }

void UploadScore::GameManagerInit() {
    eng::Log::info("GameManagerInit ScoreManager");
    Init = true;
}

// Just records the value; nothing is sent until an upload such as SendScoreLevel reads score.
void UploadScore::ChangeScore(std::int32_t value) {
    eng::Log::info("ChangeScore");
    ScoreHasChange = true;
    score = value;
}

void UploadScore::SendScoreToServerEvent(std::string name, std::int32_t value, std::string levelText,
                                         std::string description) {
    SendScore(std::move(name), value, std::move(levelText), std::move(description));
}

// The event's text is ignored: the level asked for comes from the levelName field.
void UploadScore::TestGetTopPlayerScoresEvent(std::string) { GetTopPlayerScores(); }

// Uploads and later look-ups must build the identity the same way, suffix included, or the
// player's own records would not be recognised in a downloaded list.
std::string UploadScore::uploadIdentity() const {
    return ScoreServer::deviceUniqueIdentifier() + deviceUniqueIdentifier_test;
}

// Used for downloads alone: uploads go to apiUrl, so setting baseUrl does not redirect them. With
// baseUrl empty the online settings are read on each call, while apiUrl takes its default once, at
// construction.
std::string UploadScore::scoreBase() const {
    return baseUrl.empty() ? ScoreServer::baseAddress() : ScoreServer::trimBase(baseUrl);
}

// ---- uploads ----

void UploadScore::SendScore(std::string name, std::int32_t value, std::string levelText, std::string description) {
    eng::Log::info("RegisterEvent SendScore");
    // Cancelling marks the handle that the earlier upload's callback still shares. The request
    // itself is not given the handle, so that upload may still reach the server; its outcome is
    // then logged as cancelled.
    if (cancellationTokenSourceSendScore) {
        cancellationTokenSourceSendScore->Cancel();
        cancellationTokenSourceSendScore.reset();
    }
    cancellationTokenSourceSendScore = std::make_shared<CancellationTokenSource>();
    SendScoreAsync(cancellationTokenSourceSendScore, std::move(name), value, std::move(levelText), std::move(description));
}

void UploadScore::SendScoreLevel() {
    auto& store = eng::SettingsStore::get();
    // Takes a new handle without cancelling the old one, so an upload already under way finishes
    // and reports as usual.
    cancellationTokenSourceSendScore = std::make_shared<CancellationTokenSource>();
    SendScoreAsync(cancellationTokenSourceSendScore, store.getString(nameKey, ""), score, levelName,
                   ScoreServer::decimal(store.getInt(avartarKey, 0)));
}

void UploadScore::SendScoreTest() {
    eng::Log::info("SendScoreTest");
    cancellationTokenSourceSendScore = std::make_shared<CancellationTokenSource>();
    // Sends the playerName field instead of the stored name, with avatar index 0.
    SendScoreAsync(cancellationTokenSourceSendScore, playerName, score, levelName, "0");
}

void UploadScore::SendScoreInPlayerPrefs() {
    auto& store = eng::SettingsStore::get();
    cancellationTokenSourceSendScore = std::make_shared<CancellationTokenSource>();
    // Unlike SendScoreLevel, this takes the score from the settings too; a missing score is sent
    // as 0 and a missing name as empty text.
    SendScoreAsync(cancellationTokenSourceSendScore, store.getString(nameKey, ""), store.getInt(ScoreKey, 0), levelName,
                   ScoreServer::decimal(store.getInt(avartarKey, 0)));
}

void UploadScore::SendScoreAsync(CancellationHandle handle, std::string name, std::int32_t value, std::string levelText,
                                 std::string description) {
    eng::Log::info("Start SendScoreAsync");
    // Worked out afresh for each upload, so a changed suffix takes effect with the next one; the
    // field keeps the identity last sent.
    deviceUniqueIdentifier = uploadIdentity();
    UploadScoreData record;
    record.deviceuniqueidentifier = deviceUniqueIdentifier;
    record.softwareId = softwareId;
    record.levelName = std::move(levelText);
    record.playerName = std::move(name);
    record.score = value;
    record.description = std::move(description);

    auto request = eng::HttpRequest::post(apiUrl, eng::toCompactJson(record));
    request->setHeader("Content-Type", "application/json");
    if (requestTimeout > 0) request->setTimeout(requestTimeout);
    TessaryUtils::CustomCertificateHandler::attachTo(*request);

    auto completion = std::make_shared<RequestCompletionSource>();
    // Uploads and downloads share these two fields, so they describe whichever request was started
    // last.
    requestCompletionSource = completion;
    lastRequest = request;
    // The callback may run after the component is destroyed, so it holds this reference and asks
    // it again instead of keeping a raw pointer.
    eng::Ref<UploadScore> self(this);
    sendWebRequestAsync(request, completion, [self, handle](const eng::HttpRequest& r, bool ok) {
        // Cancellation is tested first, so a cancelled upload is logged as such whether or not the
        // server accepted it.
        if (handle->IsCancellationRequested())
            eng::Log::info("Task SendScoreAsync đã bị hủy");
        else if (ok)
            eng::Log::info("Đã gửi điểm số thành công");
        else
            eng::Log::error("Lỗi khi gửi điểm số: " + r.error());
        UploadScore* me = self.get();
        if (!me) return;  // the uploader is gone: the outcome is logged, nothing else to do
        me->cancellationTokenSourceSendScore.reset();
        // Sent after success, failure and cancellation alike, so the graph learns that the attempt
        // has ended, not how.
        if (auto* graph = me->owner.get()) graph->sendEvent("onScoreSent");
    });
}

// ---- downloads ----

void UploadScore::GetTopPlayerScores() {
    // A second call overrides the first: the older reply will find its handle cancelled and be
    // dropped, so it cannot overwrite the newer list.
    if (cancellationTokenSource) {
        cancellationTokenSource->Cancel();
        cancellationTokenSource.reset();
    }
    cancellationTokenSource = std::make_shared<CancellationTokenSource>();
    DownloadTopScoresAsync(cancellationTokenSource, levelName);
}

void UploadScore::DownloadTopScoresAsync(CancellationHandle handle, std::string levelText) {
    eng::Log::info("Start DownloadTopScoresAsync");
    // Stays false if the request fails, is cancelled or brings an unreadable reply; in those cases
    // scores keeps its previous list.
    finishLoadHighscore = false;
    auto request = ScoreServer::makeTopScoresRequest(scoreBase(), numberOfScores, softwareId, levelText, requestTimeout);
    TessaryUtils::CustomCertificateHandler::attachTo(*request);

    auto completion = std::make_shared<RequestCompletionSource>();
    requestCompletionSource = completion;
    lastRequest = request;
    eng::Ref<UploadScore> self(this);
    sendWebRequestAsync(request, completion, [self, handle](const eng::HttpRequest& r, bool ok) {
        UploadScore* me = self.get();
        if (!me) return;  // the uploader is gone: the reply is dropped
        auto finish = [&] {
            // A cancelled download can end after a newer one has begun. Comparing handles keeps it
            // from clearing the newer one's, which must stay cancellable.
            if (me->cancellationTokenSource == handle) me->cancellationTokenSource.reset();
        };
        if (handle->IsCancellationRequested()) {
            eng::Log::info("Task bị hủy.");
            finish();
            return;
        }
        // A failed request needs no message here, since sendWebRequestAsync has already logged its
        // error.
        if (ok) {
            eng::Log::info(" Đã nhận danh sách điểm số");
            std::string error;
            auto list = JsonHelper::FromJson<UploadScoreData>(r.text(), error);
            // No list means the reply could not be read. An empty array is a valid list: it
            // replaces scores and is announced like any other.
            if (!list) {
                eng::Log::error("Lỗi khi đọc danh sách điểm số: " + error);
            } else {
                // Stored before the event goes out, so a graph that draws the table in response
                // uses the new records.
                me->scores = std::move(*list);
                if (auto* graph = me->owner.get())
                    graph->sendEvent("onHighScoreDownloaded");
                else
                    eng::Log::error("UploadScore: no owner graph for \"onHighScoreDownloaded\"");
                me->finishLoadHighscore = true;
            }
        }
        finish();
    });
}

// ---- the table ----

void UploadScore::ShowHighScore() {
    // With no scores, the panel and any rows already shown stay as they are; calling
    // CreateHighScoreList directly would open the panel and clear the rows.
    if (!scores.empty()) CreateHighScoreList();
}

void UploadScore::CreateHighScoreList() {
    eng::Log::info("CreateHighScoreList");
    if (auto* panel = rankingPanel.get()) panel->setActive(true);
    // The sprite list is passed by address and used during this call; without an asset the rows
    // keep the template's picture.
    HighScoreTable::buildRows(target.get(), highscoreSlot.get(), scores, SpritesOject.get() ? &SpritesOject->sprites : nullptr);
}

// Removes just the visible rows. The scores remain, so CreateHighScoreList can bring the rows back
// without another download.
void UploadScore::DeleteListHighScore() {
    if (auto* t = target.get()) TessaryUtils::DeleteAllChild(*t);
}

void UploadScore::ShowCharacterInfo() { eng::EventHub::get().raise("ShowCharacterInfo"); }

bool UploadScore::CheckHasName() const { return eng::SettingsStore::get().hasKey("playerName"); }

bool UploadScore::checkHasNameInHighScore(const std::vector<UploadScoreData>& list) const {
    return HighScoreTable::checkHasNameInHighScore(list, uploadIdentity(),
                                                   eng::SettingsStore::get().getString("playerName", ""));
}

// The list must already run from highest to lowest, and the caller is not told whether a full list
// took the entry.
void UploadScore::InsertPlayerIntoScores(std::vector<UploadScoreData>& list, const UploadScoreData& entry) const {
    HighScoreTable::InsertPlayerIntoScores(list, entry);
}
