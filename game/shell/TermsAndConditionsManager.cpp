/*
 * Decides at start whether the user agreement still has to be shown, and handles the player's
 * answer. `hasReadAgreementEvent` is the way on for the rest of the app: it is raised from `start`
 * or from the accept handler.
 */
#include "game/shell/TermsAndConditionsManager.h"

#include "engine/app/Application.h"
#include "engine/services/LocalizationService.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Platform.h"

void TermsAndConditionsManager::start() {
    hasReadAgreement = eng::SettingsStore::get().getInt(kKey, 0) == 1;
    if (hasReadAgreement) {
        hasReadAgreementEvent.invoke();
        // Leaves before any text or click handler is set up, and does not touch the panel.
        return;
    }
    auto& l10n = eng::LocalizationService::get();
    if (text)
        text->text = "<color=black>" + l10n.translate("See").value_or("") + "</color> " +
                     l10n.translate("Word_Terms_and_Conditions").value_or("");
    if (buttonSee) buttonSee->onClick.addListener([this] { OpenWebsite(); });
    if (buttonClose) buttonClose->onClick.addListener([this] { KhongChapNhanThoaThuanNguoiDung(); });
    if (buttonAccept) buttonAccept->onClick.addListener([this] { ChapNhanThoaThuanNguoiDung(); });
    // Shown last, when its text and buttons are ready.
    if (ThoaThuanNguoiDung) ThoaThuanNguoiDung->setActive(true);
}

void TermsAndConditionsManager::OpenWebsite() {
    // Headless runs only record the request; a window opens the page with the desktop's opener.
    if (eng::Application::isHeadless())
        eng::Application::openURL(link);
    else
        eng::openUrl(link);
}

void TermsAndConditionsManager::KhongChapNhanThoaThuanNguoiDung() { eng::Application::quit(); }

void TermsAndConditionsManager::ChapNhanThoaThuanNguoiDung() {
    if (ThoaThuanNguoiDung) ThoaThuanNguoiDung->setActive(false);
    auto& store = eng::SettingsStore::get();
    store.setInt(kKey, 1);
    store.save();
    // Raised after the save, so a listener that reads the key already finds 1.
    hasReadAgreementEvent.invoke();
}

void TermsAndConditionsManager::Reset() {
    auto& store = eng::SettingsStore::get();
    // Changes only the stored value; the panel comes back when a later `start` reads it.
    store.setInt(kKey, 0);
    store.save();
}
