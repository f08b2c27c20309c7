#pragma once
// One button of the language menu: its button, the image that shows the flag and the label that
// shows the language's title.
#include "engine/core/Core.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class LangugeItemSlot : public eng::Component {
public:
    eng::Ref<eng::Button> button;
    eng::Ref<eng::UIImage> sprite;
    eng::Ref<eng::Text> text;

    static void describe(eng::TypeBuilder<LangugeItemSlot>& t) {
        t.field("button", &LangugeItemSlot::button)
            .field("sprite", &LangugeItemSlot::sprite)
            .field("text", &LangugeItemSlot::text);
    }
};
