/*
 * Decides whether a typed name may be stored: it is cleaned, tested for blankness, then for bad
 * words, and the first failed test shows a popup and ends the check. Callers store the returned
 * name, not the typed text.
 */
#include "game/online/profile/ProfileName.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/services/BadWordFilter.h"
#include "game/online/OnlineText.h"
#include "game/online/popup/PopupManager.h"

namespace ProfileName {

std::string clean(std::string_view typed) { return online::plainText(typed, kMaxChars); }

// Tests the six ASCII white-space characters only; an empty text counts as blank.
bool isBlank(std::string_view text) {
    for (char ch : text)
        if (!(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v')) return false;
    return true;
}

void showError(const std::string& text) { PopupManager::ShowPopup(1, "Error", text, "", true); }

std::optional<std::string> acceptForSave(std::string_view typed) {
    // Cleaning comes first, so a text of control characters alone ends up empty and is refused
    // below.
    std::string name = clean(typed);
    if (isBlank(name)) {
        showError("Name is empty");
        return std::nullopt;
    }
    // The language code picks the second word source, so the same name can pass under one UI
    // language and fail under another.
    std::string code = eng::DeviceInfo::uiLanguage();
    eng::Log::info(code);
    if (eng::containsBadWord(name, {"en", code})) {
        showError("Tên có chứa từ không phù hợp");
        return std::nullopt;
    }
    return name;
}

}  // namespace ProfileName
