#pragma once
// A small name-entry panel: OK keeps the typed text in `nameInput`, hands it to `onOKClick` and
// hides the panel. The name input takes at most 24 characters.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

class CharacterNameUI : public eng::Component {
public:
    eng::Ref<eng::InputField> NameInputField;
    std::string nameInput;
    eng::CallList1<std::string> onOKClick;

    static void describe(eng::TypeBuilder<CharacterNameUI>& t) {
        t.field("NameInputField", &CharacterNameUI::NameInputField)
            .field("nameInput", &CharacterNameUI::nameInput)
            .field("onOKClick", &CharacterNameUI::onOKClick);
        t.handler("btnOKClick", &CharacterNameUI::btnOKClick);
    }

    void onEnable() override;
    void btnOKClick();
};
