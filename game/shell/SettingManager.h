#pragma once
// The language menu: one button per slot, made from `langugeSlotPrefab` under
// `langugeContentTranform` when the menu starts, in slot order. A click makes the slot's `code` the
// localisation service's current language (the game's own language table does not change) and
// logs "CurrentLanguageCode:" + code. An unknown code is logged by the service and the language
// stays.
#include <string>
#include <vector>

#include "engine/core/Core.h"

class SettingManager : public eng::Component {
public:
    struct LangugeSlot {
        std::string icon;   // sprite name of the flag or symbol
        std::string Title;  // shown as stored, not translated
        std::string code;   // handed to the localisation service

        static void describe(eng::RecordBuilder<LangugeSlot>& r) {
            r.field("icon", &LangugeSlot::icon).field("Title", &LangugeSlot::Title).field("code", &LangugeSlot::code);
        }
    };

    std::vector<LangugeSlot> langugeSlots;
    eng::Ref<eng::Transform> langugeContentTranform;
    eng::Ref<eng::GameObject> langugeSlotPrefab;

    static void describe(eng::TypeBuilder<SettingManager>& t) {
        t.field("langugeSlots", &SettingManager::langugeSlots)
            .field("langugeContentTranform", &SettingManager::langugeContentTranform)
            .field("langugeSlotPrefab", &SettingManager::langugeSlotPrefab);
    }

    void start() override;

    // What a language button's click does.
    static void chooseLanguage(const std::string& code);
};
