/*
 * Hides itself at start when the stored flag is 1; Close sets that flag, so later starts stay
 * hidden.
 */
#include "game/screens/PanelUpGradeTip.h"

#include "engine/services/SettingsStore.h"
#include "game/screens/ScreenUtil.h"

void PanelUpGradeTip::start() {
    screens::setLabel(myTxt, "purchaseTip");
    if (eng::SettingsStore::get().getInt("upgradeTipShown", 0) == 1) gameObject().setActive(false);
}

void PanelUpGradeTip::Close() {
    gameObject().setActive(false);
    eng::SettingsStore::get().setInt("upgradeTipShown", 1);
}
