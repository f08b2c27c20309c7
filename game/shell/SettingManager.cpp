/*
 * Builds the language buttons in `start` and connects each one to the static `chooseLanguage`,
 * which passes the code to the localisation service.
 */
#include "game/shell/SettingManager.h"

#include "engine/base/Log.h"
#include "engine/services/LocalizationService.h"
#include "game/shell/LangugeItemSlot.h"

void SettingManager::start() {
    if (!langugeSlotPrefab || !langugeContentTranform) {
        eng::Log::error("SettingManager on '" + gameObject().name() +
                        "' needs langugeSlotPrefab and langugeContentTranform; no language buttons");
        return;
    }
    for (const LangugeSlot& slot : langugeSlots) {
        eng::GameObject* copy = eng::instantiate(*langugeSlotPrefab, langugeContentTranform.get());
        if (!copy) continue;
        // The copy is switched on explicitly, so the template itself can stay inactive in the
        // scene.
        copy->setActive(true);
        auto* item = copy->getComponent<LangugeItemSlot>();
        if (!item) {
            eng::Log::error("SettingManager: the language button template has no LangugeItemSlot");
            continue;
        }
        if (item->sprite) item->sprite->sprite = slot.icon;
        if (item->text) item->text->text = slot.Title;
        if (item->button) {
            // The click handler owns a copy of the code and captures neither the slot nor the
            // manager, so later changes to `langugeSlots` cannot affect it.
            std::string code = slot.code;
            item->button->onClick.addListener([code] { chooseLanguage(code); });
        }
    }
}

void SettingManager::chooseLanguage(const std::string& code) {
    eng::LocalizationService::get().setCurrentLanguage(code);
    eng::Log::info("CurrentLanguageCode:" + code);
}
