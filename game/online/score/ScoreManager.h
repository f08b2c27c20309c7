#pragma once
// A second controller of the high-score table: takes its list from the hub event
// "onHighScoreDownloaded", places the player's own entry (asking for a name first when none is
// stored) and builds the rows. Not placed in a shipped scene.
//
// The player is recognised by the identity the uploader sends (`uploadScore`'s, else the device's
// identifier followed by "test"), so the player's uploaded records are found.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/online/profile/SpriteScriptObject.h"
#include "game/online/score/UploadScoreData.h"

class UploadScore;

class ScoreManager : public eng::Component {
public:
    eng::Ref<UploadScore> uploadScore;
    eng::Ref<eng::GameObject> rankingPanel;
    eng::Ref<eng::Transform> target;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::vector<UploadScoreData> highScore;
    std::string state = "ShowHighScore";
    SpriteSettings SpritesOject;
    std::string nameGUICounter = "GUICounter";
    std::int32_t numberHighScoreTest = 20;
    std::int32_t nameLenghtTest = 15;
    eng::Vec2 minMax{0, 0};
    bool AutoGetHighScore = false;
    float timeBeweenGetHighScore = 60;
    float timeGetHighScore = 0;
    bool Init = false;
    std::string playerNameTest = "Test";
    // The row template (HighscoreSlot).
    eng::Ref<class HighscoreSlot> highscoreSlot;

    // The asset's sprite list itself (not a copy), once enabled or after TestHighScore.
    const std::vector<std::string>* Sprites = nullptr;

    static void describe(eng::TypeBuilder<ScoreManager>& t);

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    void onHighScoreDownloaded(const std::vector<UploadScoreData>& list);
    void OnAvatarSave(const std::string& name, std::int32_t avatarIndex);
    void GameManagerInit();
    void ShowHighScore();
    void CreateHighScoreList();
    bool checkHasNameInHighScore(const std::vector<UploadScoreData>& list) const;
    void InsertPlayerIntoScores(std::vector<UploadScoreData>& list, const UploadScoreData& entry) const;

    void TestHighScore();
    void SetPlayerName();
    void GetCharacterName(std::string name, std::int32_t avatarIndex);
    // CharacterNameUI's OK: the name with the stored avatar index.
    void GetCharacterNameWithStoredAvatar(const std::string& name);
    void sendScoreData(const std::string& name, std::int32_t value, std::int32_t levelNumber, const std::string& description);
    void Nhapten(UploadScoreData& entry, std::vector<UploadScoreData>& list);
    std::int32_t CheckRank(std::int32_t playerScore, const std::vector<UploadScoreData>& list) const;

    std::string playerIdentity() const;

private:
    void takeSprites();
};
