/*
 * Limits the name input on enabling and, on OK, passes its text to the listeners before hiding the
 * panel.
 */
#include "game/online/profile/CharacterNameUI.h"

#include "game/online/profile/ProfileName.h"

void CharacterNameUI::onEnable() {
    // A limit of 0 or above 24 becomes 24; a smaller one, say 12, stays.
    if (auto* f = NameInputField.get(); f && (f->characterLimit == 0 || f->characterLimit > 24))
        f->characterLimit = static_cast<std::int32_t>(ProfileName::kMaxChars);
}

void CharacterNameUI::btnOKClick() {
    nameInput = NameInputField ? NameInputField->text() : std::string();
    onOKClick.invoke(nameInput);
    gameObject().setActive(false);
}
