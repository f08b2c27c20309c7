#pragma once
// The score uploader: sends the player's scores to the score server and downloads the top scores
// of a level, then builds the ranked table from them (HighScoreTable).
//
// - Upload: POST <apiUrl> with the record as compact JSON (UploadScoreData's keys in order) and
//   "Content-Type: application/json". Download: GET <base>/api/top-scores?count=<numberOfScores>
//   with "software-id" then "level-name". Both carry the studio's certificate handler and time out
//   after `requestTimeout` seconds.
// - Requests outlive the component: an upload started before a scene change still reaches the
//   server and logs its outcome without touching the dead uploader; a download whose uploader is
//   gone is dropped. Completions run on the main thread inside the frame's HTTP pump.
// - An ended upload (either outcome) sends the graph event "onScoreSent" to `owner`; a download
//   that stored its list sends "onHighScoreDownloaded". In the "Game" scene the graph binds them
//   to GetTopPlayerScores and ShowHighScore, so the table is asked for after the upload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/graph/GraphOwner.h"
#include "engine/net/HttpClient.h"
#include "game/online/profile/SpriteScriptObject.h"
#include "game/online/score/CancellationTokenSource.h"
#include "game/online/score/UploadScoreData.h"
#include "game/screens/ScoreUploadPort.h"

class HighscoreSlot;

class UploadScore : public eng::Component, public ScoreUploadPort {
public:
    UploadScore();

    std::string apiUrl;
    std::string softwareId = "softwareID";
    std::string levelName = "Level 1";
    std::string playerName = "Player1";
    std::int32_t score = 100;
    std::int32_t numberOfScores = 10;
    eng::CallList onHighScoreDownload;
    std::vector<UploadScoreData> scores;
    std::string deviceUniqueIdentifier;
    CancellationHandle cancellationTokenSource;
    CancellationHandle cancellationTokenSourceSendScore;
    std::string deviceUniqueIdentifier_test = "test";
    eng::Ref<eng::GraphOwner> owner;
    bool finishLoadHighscore = false;
    eng::Ref<UploadScore> uploadScore;
    eng::Ref<eng::GameObject> rankingPanel;
    eng::Ref<eng::Transform> target;
    std::int32_t level = 0;
    eng::Ref<HighscoreSlot> highscoreSlot;
    SpriteSettings SpritesOject;
    std::string nameGUICounter = "GUICounter";
    std::int32_t numberHighScoreTest = 20;
    std::int32_t nameLenghtTest = 15;
    eng::Vec2 minMax{0, 0};
    float timeGetHighScore = 0;
    bool Init = false;
    bool ScoreHasChange = true;
    std::string ScoreKey = "Coins";
    std::string avartarKey = "avatarIndex";
    std::string nameKey = "playerName";
    std::shared_ptr<RequestCompletionSource> requestCompletionSource;
    // The score server's base address (the online settings' unless scene data sets one).
    std::string baseUrl;
    float requestTimeout = 30.0f;
    // The latest request started (diagnostics and tests; does not keep it alive).
    std::weak_ptr<eng::HttpRequest> lastRequest;

    static void describe(eng::TypeBuilder<UploadScore>& t);

    void awake() override;
    void start() override;
    void onDestroy() override;

    // ScoreUploadPort (the result screen).
    void setUploadLevelName(const std::string& name) override { levelName = name; }
    void setUploadScore(std::int32_t value) override { score = value; }
    void SendScoreLevel() override;

    // Hub handlers.
    void GameManagerInit();
    void ChangeScore(std::int32_t value);
    void SendScoreToServerEvent(std::string name, std::int32_t value, std::string levelText, std::string description);
    void TestGetTopPlayerScoresEvent(std::string ignored);

    void SendScore(std::string name, std::int32_t value, std::string levelText, std::string description);
    void SendScoreTest();
    void SendScoreInPlayerPrefs();

    void GetTopPlayerScores();
    void TestGetTopPlayerScores() { GetTopPlayerScores(); }
    bool CheckFinishLoadHighscore() const { return finishLoadHighscore; }

    // Table operations.
    void ShowHighScore();
    void CreateHighScoreList();
    void DeleteListHighScore();
    void ShowCharacterInfo();
    bool CheckHasName() const;
    bool checkHasNameInHighScore(const std::vector<UploadScoreData>& list) const;
    void InsertPlayerIntoScores(std::vector<UploadScoreData>& list, const UploadScoreData& entry) const;

    // The identity this uploader sends: the device's identifier followed by the suffix.
    std::string uploadIdentity() const;
    // The base address in use (without trailing '/').
    std::string scoreBase() const;

private:
    void SendScoreAsync(CancellationHandle handle, std::string name, std::int32_t value, std::string levelText,
                        std::string description);
    void DownloadTopScoresAsync(CancellationHandle handle, std::string levelText);
};
