#pragma once
// The first-run gate of the user agreement. Until the player has accepted it (settings key
// "hasReadAgreement" = 1; absent or any other value means not yet), it shows the panel
// `ThoaThuanNguoiDung` with the agreement's name, a link button, an accept and a decline button.
// Accepting hides the panel, stores 1 and raises `hasReadAgreementEvent`; a start that finds the
// agreement accepted raises the event at once. Declining quits the app and stores nothing.
//
// Decisions: accepting and `Reset` save the settings store at once, so a killed app neither asks
// again nor forgets a reset. The link opens only as a web page (http/https, checked by the platform).
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class TermsAndConditionsManager : public eng::Component {
public:
    static constexpr const char* kKey = "hasReadAgreement";

    eng::Ref<eng::Text> text;
    eng::Ref<eng::Button> buttonSee;
    eng::Ref<eng::Button> buttonClose;
    eng::Ref<eng::Button> buttonAccept;
    eng::Ref<eng::GameObject> ThoaThuanNguoiDung;
    bool hasReadAgreement = false;
    eng::CallList hasReadAgreementEvent;
    std::string link;

    static void describe(eng::TypeBuilder<TermsAndConditionsManager>& t) {
        t.field("text", &TermsAndConditionsManager::text)
            .field("buttonSee", &TermsAndConditionsManager::buttonSee)
            .field("buttonClose", &TermsAndConditionsManager::buttonClose)
            .field("buttonAccept", &TermsAndConditionsManager::buttonAccept)
            .field("ThoaThuanNguoiDung", &TermsAndConditionsManager::ThoaThuanNguoiDung)
            .field("hasReadAgreement", &TermsAndConditionsManager::hasReadAgreement)
            .field("hasReadAgreementEvent", &TermsAndConditionsManager::hasReadAgreementEvent)
            .field("link", &TermsAndConditionsManager::link);
        t.handler("OpenWebsite", &TermsAndConditionsManager::OpenWebsite)
            .handler("KhongChapNhanThoaThuanNguoiDung", &TermsAndConditionsManager::KhongChapNhanThoaThuanNguoiDung)
            .handler("ChapNhanThoaThuanNguoiDung", &TermsAndConditionsManager::ChapNhanThoaThuanNguoiDung)
            .handler("Reset", &TermsAndConditionsManager::Reset);
    }

    void start() override;

    void OpenWebsite();
    void KhongChapNhanThoaThuanNguoiDung();
    void ChapNhanThoaThuanNguoiDung();
    void Reset();
};
