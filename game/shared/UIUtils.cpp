/*
 * Fits a parent's child count to a wanted amount and answers questions of UI focus and selection.
 */
#include "game/shared/UIUtils.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

void UIUtils::BalancePrefabs(eng::GameObject& aTemplate, std::int32_t amount, eng::Transform& parent) {
    amount = std::max(amount, 0);
    for (int missing = amount - parent.childCount(); missing > 0; --missing)
        eng::instantiate(aTemplate, &parent, false);
    // Runs from the end, so removals leave lower indexes valid: five children with `amount` 3 lose
    // indexes 4 and 3.
    for (int i = parent.childCount() - 1; i >= amount; --i) eng::destroy(parent.getChild(i)->gameObject());
}

bool UIUtils::AnyInputActive() {
    for (eng::InputField* field : eng::findObjectsOfType<eng::InputField>())
        if (field->isActiveAndEnabled() && field->isFocused()) return true;
    return false;
}

void UIUtils::DeselectCarefully() {
    // A held button leaves the selection untouched.
    if (eng::Input::getMouseButton(0) || eng::Input::getMouseButton(1) || eng::Input::getMouseButton(2)) return;
    eng::EventSystem::setSelected(nullptr);
}
