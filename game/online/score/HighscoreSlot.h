#pragma once
// One row of the high-score table: rank, avatar, name and score, with the podium marks, colours
// and status captions of rows 1 to 3. Entries missing from the template are skipped.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

class HighscoreSlot : public eng::Component {
public:
    eng::Ref<eng::UIImage> avatar;
    eng::Ref<eng::TextBase> namePlayer;
    eng::Ref<eng::TextBase> score;
    eng::Ref<eng::TextBase> rank;
    std::vector<eng::Ref<eng::UIImage>> stars;
    std::vector<eng::Color> colors;
    eng::Ref<eng::UIImage> panelItem;
    std::vector<std::string> status;
    eng::Ref<eng::TextBase> statusText;
    eng::Ref<eng::GameObject> panelStatus;

    static void describe(eng::TypeBuilder<HighscoreSlot>& t) {
        t.field("avatar", &HighscoreSlot::avatar)
            .field("namePlayer", &HighscoreSlot::namePlayer)
            .field("score", &HighscoreSlot::score)
            .field("rank", &HighscoreSlot::rank)
            .field("stars", &HighscoreSlot::stars)
            .field("colors", &HighscoreSlot::colors)
            .field("panelItem", &HighscoreSlot::panelItem)
            .field("status", &HighscoreSlot::status)
            .field("statusText", &HighscoreSlot::statusText)
            .field("panelStatus", &HighscoreSlot::panelStatus);
    }

    // Shows the record at `position` (0 = first). `sprite` is the avatar's sprite name (none: the
    // picture is left as the template has it).
    void show(std::size_t position, const std::string& name, std::int32_t value, const std::string* sprite);
};
