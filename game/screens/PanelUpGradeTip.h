#pragma once
// A tip on the upgrade screen, shown until the player closes it once ("upgradeTipShown" = 1 in
// the settings store, written to disk with the store's next save).
#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class PanelUpGradeTip : public eng::Component {
public:
    eng::Ref<eng::Text> myTxt;

    static void describe(eng::TypeBuilder<PanelUpGradeTip>& t) {
        t.field("myTxt", &PanelUpGradeTip::myTxt);
        t.handler("Close", &PanelUpGradeTip::Close);
    }

    void start() override;
    void Close();
};
