#pragma once
// A request button of the chat list: a gift offer of the player's own, another player's request
// (clickable, holding the data its claim sends), or the player's own request (inert).
#include "engine/core/Core.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/online/chat/ChatRecords.h"

class HellpBtn : public eng::Component {
public:
    eng::Ref<eng::Button> btn;
    eng::Ref<eng::Text> text;
    helpResponseData data;
    bool hasData = false;

    static void describe(eng::TypeBuilder<HellpBtn>& t) { t.field("btn", &HellpBtn::btn).field("text", &HellpBtn::text); }
};
