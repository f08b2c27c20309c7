/*
 * Keeps score lists in rank order and turns them into visible rows. The list functions work in
 * place on the caller's vector and re-sort it after a change, while buildRows draws records in the
 * order it finds them, so a list has to be sorted before it is drawn. Nothing is remembered
 * between calls.
 */
#include "game/online/score/HighScoreTable.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "game/online/OnlineText.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/online/score/ScoreServer.h"
#include "game/shared/Extensions.h"
#include "game/shared/TessaryUtils.h"

namespace HighScoreTable {


std::int32_t avatarIndex(std::string_view description) { return Extensions::ToInt(description, 0); }

const std::string* avatarSprite(const std::vector<std::string>* sprites, std::int32_t index) {
    if (!sprites || sprites->empty()) return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= sprites->size()) index = 0;
    // The pointer leads into the caller's vector, so it holds until that vector changes or goes
    // away.
    return &(*sprites)[static_cast<std::size_t>(index)];
}

std::string plainName(std::string_view text, std::size_t maxChars) { return online::plainText(text, maxChars); }

void buildRows(eng::Transform* target, HighscoreSlot* slotTemplate, const std::vector<UploadScoreData>& records,
               const std::vector<std::string>* sprites) {
    if (!target) {
        eng::Log::error("High-score table: no container for the rows");
        return;
    }
    // Old rows go before the template is checked, so a missing template leaves an empty table
    // instead of stale rows.
    TessaryUtils::DeleteAllChild(*target);
    if (!slotTemplate) {
        if (!records.empty()) eng::Log::error("High-score table: no row template");
        return;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const UploadScoreData& r = records[i];
        eng::GameObject* copy = eng::instantiate(slotTemplate->gameObject(), target, false);
        HighscoreSlot* row = copy ? copy->getComponent<HighscoreSlot>() : nullptr;
        // A skipped record still uses up its position: if the second copy has no HighscoreSlot,
        // the third row still shows rank 3.
        if (!row) continue;
        std::string name = plainName(r.playerName);
        row->gameObject().setName(name);
        if (!row->gameObject().activeSelf()) row->gameObject().setActive(true);
        row->show(i, name, r.score, avatarSprite(sprites, avatarIndex(r.description)));
    }
}

void sortByScore(std::vector<UploadScoreData>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const UploadScoreData& a, const UploadScoreData& b) { return a.score > b.score; });
}

bool InsertPlayerIntoScores(std::vector<UploadScoreData>& list, const UploadScoreData& entry) {
    bool changed = false;
    if (list.size() >= kFullTable) {
        // The last record is the lowest one only while the list is sorted, so callers must pass it
        // highest first. With 20 records ending at 300, an entry of 300 is refused and one of 301
        // replaces the last.
        if (entry.score > list.back().score) {
            list.back() = entry;
            changed = true;
        }
    } else {
        list.push_back(entry);
        changed = true;
    }
    eng::Log::info("std::vector<UploadScoreData>");
    sortByScore(list);
    return changed;
}

bool checkHasNameInHighScore(const std::vector<UploadScoreData>& list, const std::string& id, const std::string& name) {
    for (const UploadScoreData& r : list) {
        eng::Log::info(" " + r.deviceuniqueidentifier + "<-> " + id + " ---" + r.playerName + "<->" + name);
        if (r.deviceuniqueidentifier == id && r.playerName == name) return true;
    }
    eng::Log::info("checkHasNameInHighScore");
    return false;
}

bool replaceOwnRecord(std::vector<UploadScoreData>& list, const std::string& id, const UploadScoreData& entry) {
    UploadScoreData* best = nullptr;
    for (UploadScoreData& r : list)
        if (r.deviceuniqueidentifier == id && (!best || r.score > best->score)) best = &r;
    if (!best || best->score >= entry.score) return false;
    *best = entry;
    sortByScore(list);
    return true;
}

std::int32_t CheckRank(std::int32_t score, const std::vector<UploadScoreData>& list) {
    std::int64_t rank = 1;
    // Equal scores share a rank, and the list need not be sorted: in 500, 400, 400, 300 a score of
    // 400 gets rank 2. Twenty higher records give 21, which is returned as -1.
    for (const UploadScoreData& r : list)
        if (r.score > score) ++rank;
    if (rank <= static_cast<std::int64_t>(kFullTable)) return static_cast<std::int32_t>(rank);
    eng::Log::info("rank: " + ScoreServer::decimal(rank));
    return -1;
}

}  // namespace HighScoreTable
