#pragma once
// The ranked table's rules, shared by UploadScore and ScoreManager.
//
// - Rows: every child of the container is destroyed, then one copy of the row template per record,
//   in list order, rank = position + 1; rows 1 to 3 carry the podium.
// - Avatars: a record's `description` read as a decimal integer (optional blanks and sign, 32 bits),
//   else 0; an index outside the sprite list shows sprite 0; an empty list shows none.
// - Names from the server show as plain text: control and bidi-override characters removed, cut to
//   24 whole characters (kMaxNameLength).
// - Ranking: sorts are stable, highest score first (an inserted entry goes after its equals); a
//   full list (kFullTable or more) takes an entry only when it beats the last.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "game/online/score/UploadScoreData.h"

class HighscoreSlot;

namespace HighScoreTable {

inline constexpr std::size_t kFullTable = 20;
inline constexpr std::size_t kMaxNameLength = 24;

std::int32_t avatarIndex(std::string_view description);
// The sprite of an avatar index (see above); none for an empty list.
const std::string* avatarSprite(const std::vector<std::string>* sprites, std::int32_t index);
// A name from the server as plain text: online::plainText (controls and bidi overrides dropped,
// invalid UTF-8 replaced), cut to `maxChars` whole characters.
std::string plainName(std::string_view text, std::size_t maxChars = kMaxNameLength);

void buildRows(eng::Transform* target, HighscoreSlot* slotTemplate, const std::vector<UploadScoreData>& records,
               const std::vector<std::string>* sprites);

void sortByScore(std::vector<UploadScoreData>& list);
// Adds `entry` (a full list: replaces its last record, only when the entry beats it), then sorts.
// True when the list changed.
bool InsertPlayerIntoScores(std::vector<UploadScoreData>& list, const UploadScoreData& entry);
// Logs each comparison; true when a record has this identity and name.
bool checkHasNameInHighScore(const std::vector<UploadScoreData>& list, const std::string& id, const std::string& name);
// The player's own record (by identity): the best one is replaced by `entry` when its score is
// lower, then the list is re-sorted. True when it was replaced.
bool replaceOwnRecord(std::vector<UploadScoreData>& list, const std::string& id, const UploadScoreData& entry);
// 1 + the number of records above `score`; -1 past kFullTable (logged as "rank: N").
std::int32_t CheckRank(std::int32_t score, const std::vector<UploadScoreData>& list);

}  // namespace HighScoreTable
