/*
 * Places the player's current score in a downloaded list and has the table drawn. A download event
 * stores the list and, unless a name is awaited, runs ShowHighScore, which either draws at once,
 * asks for a name, or merges the player's entry and then draws. The state string carries the wait:
 * "WaitForName" holds drawing back until OnAvatarSave resumes it. The functions that change
 * highScore rely on its being sorted highest first.
 */
#include "game/online/score/ScoreManager.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/services/EventHub.h"
#include "engine/services/SettingsStore.h"
#include "game/online/profile/AvatarIndex.h"
#include "game/online/profile/ProfileName.h"
#include "game/online/score/HighScoreTable.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/online/score/ScoreServer.h"
#include "game/online/score/UploadScore.h"
#include "game/shared/TessaryUtils.h"

void ScoreManager::describe(eng::TypeBuilder<ScoreManager>& t) {
    t.field("uploadScore", &ScoreManager::uploadScore)
        .field("rankingPanel", &ScoreManager::rankingPanel)
        .field("target", &ScoreManager::target)
        .field("score", &ScoreManager::score)
        .field("level", &ScoreManager::level)
        .field("highScore", &ScoreManager::highScore)
        .field("state", &ScoreManager::state)
        .field("SpritesOject", &ScoreManager::SpritesOject)
        .field("nameGUICounter", &ScoreManager::nameGUICounter)
        .field("numberHighScoreTest", &ScoreManager::numberHighScoreTest)
        .field("nameLenghtTest", &ScoreManager::nameLenghtTest)
        .field("minMax", &ScoreManager::minMax)
        .field("AutoGetHighScore", &ScoreManager::AutoGetHighScore)
        .field("timeBeweenGetHighScore", &ScoreManager::timeBeweenGetHighScore)
        .field("timeGetHighScore", &ScoreManager::timeGetHighScore)
        .field("Init", &ScoreManager::Init)
        .field("playerNameTest", &ScoreManager::playerNameTest)
        .field("highscoreSlot", &ScoreManager::highscoreSlot);
    // The name "GetCharacterName" is bound to the one-argument form, which adds the stored avatar
    // index before calling the two-argument method.
    t.handler("TestHighScore", &ScoreManager::TestHighScore)
        .handler("SetPlayerName", &ScoreManager::SetPlayerName)
        .handler("ShowHighScore", &ScoreManager::ShowHighScore)
        .handler("CreateHighScoreList", &ScoreManager::CreateHighScoreList)
        .handler("GetCharacterName", &ScoreManager::GetCharacterNameWithStoredAvatar);
}

void ScoreManager::awake() {
    auto& hub = eng::EventHub::get();
    hub.addListener("onHighScoreDownloaded", this, &ScoreManager::onHighScoreDownloaded);
    hub.addListener("OnAvatarSave", this, &ScoreManager::OnAvatarSave);
    hub.addListener("GameManagerInit", this, &ScoreManager::GameManagerInit);
}

// The hub was given this object in awake, so its listeners must go before the object does, or a
// later event would call into a destroyed component.
void ScoreManager::onDestroy() { eng::EventHub::get().removeAllFor(this); }

// Sprites is a borrowed pointer into the asset. Null, when no asset is set, makes the rows keep
// the template's picture.
void ScoreManager::takeSprites() { Sprites = SpritesOject.get() ? &SpritesOject.edit()->sprites : nullptr; }

void ScoreManager::onEnable() {
    if (auto* p = rankingPanel.get()) p->setActive(false);
    takeSprites();
    eng::Log::info(" score: " + ScoreServer::decimal(score) + " level: " + ScoreServer::decimal(level));
    // Enabling again also ends an unfinished wait for a name, so the next downloaded list is drawn
    // or asks anew.
    state = "ShowHighScore";
}

void ScoreManager::onHighScoreDownloaded(const std::vector<UploadScoreData>& list) {
    if (auto* p = rankingPanel.get()) p->setActive(true);
    // This is a copy, so the player's entry is later merged into this component's list and not
    // into the sender's.
    highScore = list;
    // While a name is awaited the new list is just stored; OnAvatarSave then works with the latest
    // one.
    if (state == "ShowHighScore") ShowHighScore();
}

void ScoreManager::OnAvatarSave(const std::string&, std::int32_t) {
    // Avatar saves made at other times are ignored, so they do not redraw the table.
    if (state != "WaitForName") return;
    state = "ShowHighScore";
    ShowHighScore();
}

void ScoreManager::GameManagerInit() {
    eng::Log::info("GameManagerInit ScoreManager");
    Init = true;
}

std::string ScoreManager::playerIdentity() const {
    if (auto* u = uploadScore.get()) return u->uploadIdentity();
    return ScoreServer::deviceUniqueIdentifier() + "test";
}

void ScoreManager::ShowHighScore() {
    const std::string id = playerIdentity();
    // A tie with the last record of a full table counts as a miss: with 20 records ending at 300,
    // a score of 300 is not entered. Testing this before the name means a player who misses the
    // table is not asked for one.
    if (highScore.size() >= HighScoreTable::kFullTable && highScore.back().score >= score) {
        CreateHighScoreList();  // the player misses the table but still sees it
        return;
    }
    auto& store = eng::SettingsStore::get();
    if (!store.hasKey("playerName")) {
        eng::EventHub::get().raise("ShowCharacterInfo");
        state = "WaitForName";
        return;
    }
    UploadScoreData entry;
    entry.deviceuniqueidentifier = id;
    entry.levelName = ScoreServer::decimal(level);
    entry.score = score;
    entry.playerName = store.getString("playerName", "");
    entry.description = ScoreServer::decimal(AvatarIndex::stored());
    // A record with the same identity and name is raised in place, so showing the table again adds
    // no second row for that player. An empty list, or the same device under another name, takes
    // the insert path.
    if (!highScore.empty() && checkHasNameInHighScore(highScore))
        HighScoreTable::replaceOwnRecord(highScore, id, entry);
    else
        InsertPlayerIntoScores(highScore, entry);
    CreateHighScoreList();
}

void ScoreManager::CreateHighScoreList() {
    eng::Log::info("CreateHighScoreList");
    HighScoreTable::buildRows(target.get(), highscoreSlot.get(), highScore, Sprites);
}

bool ScoreManager::checkHasNameInHighScore(const std::vector<UploadScoreData>& list) const {
    return HighScoreTable::checkHasNameInHighScore(list, playerIdentity(),
                                                   eng::SettingsStore::get().getString("playerName", ""));
}

void ScoreManager::InsertPlayerIntoScores(std::vector<UploadScoreData>& list, const UploadScoreData& entry) const {
    HighScoreTable::InsertPlayerIntoScores(list, entry);
}

void ScoreManager::TestHighScore() {
    takeSprites();
    // Test records replace the downloaded list, so the table shows them until another list
    // arrives. A count of zero or less leaves it empty.
    highScore.clear();
    // Fractions are dropped towards zero: 1.9 becomes 1 and -1.9 becomes -1. The bounds must fit
    // in 32 bits.
    auto lo = static_cast<std::int32_t>(std::trunc(minMax.x));
    auto hi = static_cast<std::int32_t>(std::trunc(minMax.y));
    for (std::int32_t i = 0; i < numberHighScoreTest; ++i) {
        UploadScoreData r;
        // An empty or reversed range gives its first bound.
        r.score = eng::Random::Range(lo, hi);
        r.levelName = TessaryUtils::randomString(nameLenghtTest);
        highScore.push_back(std::move(r));
    }
    CreateHighScoreList();
}

void ScoreManager::SetPlayerName() {
    auto& store = eng::SettingsStore::get();
    store.setString("playerName", playerNameTest);
    store.save();
}

void ScoreManager::GetCharacterName(std::string name, std::int32_t avatarIndex) {
    auto accepted = ProfileName::acceptForSave(name);
    // A refused name leaves the settings, the list and the visible rows as they were.
    if (!accepted) return;
    auto& store = eng::SettingsStore::get();
    store.setString("playerName", *accepted);
    store.setInt("avatarIndex", avatarIndex);
    store.save();
    UploadScoreData entry;
    entry.deviceuniqueidentifier = playerIdentity();
    entry.playerName = *accepted;
    entry.score = score;
    entry.levelName = ScoreServer::decimal(level);
    // A full table may turn the entry down; the rows are rebuilt either way, so the player still
    // sees the list.
    InsertPlayerIntoScores(highScore, entry);
    CreateHighScoreList();
}

void ScoreManager::GetCharacterNameWithStoredAvatar(const std::string& name) {
    GetCharacterName(name, AvatarIndex::stored());
}

void ScoreManager::sendScoreData(const std::string& name, std::int32_t value, std::int32_t levelNumber,
                                 const std::string& description) {
    eng::Log::info("ExecuteEvent SendScoreToServer");
    // Argument order and types mirror UploadScore::SendScoreToServerEvent, which takes the level
    // as text, so the two must change together.
    eng::EventHub::get().raise("SendScoreToServer", name, value, ScoreServer::decimal(levelNumber), description);
}

void ScoreManager::Nhapten(UploadScoreData& entry, std::vector<UploadScoreData>& list) {
    auto& store = eng::SettingsStore::get();
    // Overwrites whatever name and avatar the settings held. The entry is changed for the caller
    // as well, since it is passed by reference.
    store.setString("playerName", "Player Name");
    store.setInt("avatarIndex", 0);
    store.save();
    entry.playerName = "Player Name";
    InsertPlayerIntoScores(list, entry);
}

std::int32_t ScoreManager::CheckRank(std::int32_t playerScore, const std::vector<UploadScoreData>& list) const {
    return HighScoreTable::CheckRank(playerScore, list);
}
