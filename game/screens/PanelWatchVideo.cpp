/*
 * Labels the offer and answers its three buttons by object name.
 */
#include "game/screens/PanelWatchVideo.h"

#include "game/battle/GameManager.h"
#include "game/screens/ScreenUtil.h"

void PanelWatchVideo::start() {
    screens::setLabel(title, "videoRewardTip");
    screens::setLabel(btnYes, "btnYes");
    screens::setLabel(btnNo, "btnNo");
    screens::setLabel(btnOK, "btnOK");
    screens::setLabel(notCachedTitle, "adsNotReady");
}

void PanelWatchVideo::OnClick(eng::GameObject* g) {
    // A null target becomes an empty name, which matches no button.
    const std::string name = g ? g->name() : std::string();
    if (name == "btnYes") {
        // Yes leaves the offer open beneath the notice; if a video were cached, this branch would
        // do nothing.
        if (!GameManager::getInstance().isCachedVideo) screens::setActive(notCached, true);
    } else if (name == "btnNo") {
        gameObject().setActive(false);
    } else if (name == "btnOK") {
        screens::setActive(notCached, false);
        gameObject().setActive(false);
    }
}
