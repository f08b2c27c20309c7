/*
 * Fills one table row from a record's position and values, treating the first three positions as
 * the podium. It switches marks on but never off, so it expects a fresh copy of the template.
 */
#include "game/online/score/HighscoreSlot.h"

#include "game/online/score/ScoreServer.h"

void HighscoreSlot::show(std::size_t position, const std::string& name, std::int32_t value, const std::string* sprite) {
    if (auto* t = rank.get()) t->text = ScoreServer::decimal(static_cast<std::int64_t>(position) + 1);
    if (auto* t = namePlayer.get()) {
        // Turned off before the name is set, so markup typed into a player's name appears as plain
        // characters.
        t->richText = false;
        t->text = name;
    }
    if (auto* t = score.get()) t->text = ScoreServer::decimal(value);
    if (auto* a = avatar.get(); a && sprite) a->sprite = *sprite;
    if (position < 3) {
        if (position < stars.size())
            if (auto* star = stars[position].get()) star->gameObject().setActive(true);
        if (position < colors.size())
            if (auto* p = panelItem.get()) p->color = colors[position];
        if (auto* t = statusText.get(); t && position < status.size()) t->text = status[position];
    } else {
        if (auto* t = statusText.get()) t->text = "";
        // The fourth colour serves every row below the podium; with three or fewer colours the
        // template's own stays.
        if (colors.size() > 3)
            if (auto* p = panelItem.get()) p->color = colors[3];
        if (statusText)
            if (auto* p = panelStatus.get()) p->setActive(false);
    }
}
