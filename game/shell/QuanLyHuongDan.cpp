/*
 * Forwards tutorial events to the graph owner's object, clears stored tutorial progress and keeps
 * the reset label translated. The label's language listener is added in `start` and removed in
 * `onDestroy`, with `languageListener_` at -1 while none is registered.
 */
#include "game/shell/QuanLyHuongDan.h"

#include "engine/services/LocalizationService.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"

void QuanLyHuongDan::SendEvent(std::string_view eventName) {
    if (!owner) return;
    eng::sendMessage(&owner->gameObject(), eventName, {}, eng::SendMessageOptions::RequireReceiver);
}

void QuanLyHuongDan::Reset() {
    auto& save = eng::SaveFile::get();
    bool savedFlags = save.deleteKey("TUTQuillet");
    // The delete stands left of `||` so that it runs even when the first one already returned
    // true.
    savedFlags = save.deleteKey("TUTNhanThuong") || savedFlags;
    auto& store = eng::SettingsStore::get();
    // Checked before the deletes, since afterwards neither key would be found and the store would
    // not be saved.
    bool profile = store.hasKey("playerName") || store.hasKey("avatarIndex");
    store.deleteKey("playerName");
    store.deleteKey("avatarIndex");
    if (savedFlags) save.save();
    if (profile) store.save();
}

void QuanLyHuongDan::Say(const std::string&, const std::string&) { ++saysHeard; }

void QuanLyHuongDan::start() {
    showResetLabel();
    if (languageListener_ < 0) {
        // The listener holds a Ref, not `this`, and does nothing once the manager is gone.
        eng::Ref<QuanLyHuongDan> self(this);
        languageListener_ = eng::LocalizationService::get().addListener([self] {
            if (QuanLyHuongDan* m = self.get()) m->showResetLabel();
        });
    }
}

void QuanLyHuongDan::onDestroy() {
    if (languageListener_ >= 0) eng::LocalizationService::get().removeListener(languageListener_);
    languageListener_ = -1;
}

void QuanLyHuongDan::showResetLabel() {
    if (resetLabel) resetLabel->text = eng::LocalizationService::get().translateOrTerm("Word_Reset_Tutorial");
}
