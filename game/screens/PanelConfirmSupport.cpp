/*
 * Shows the support dialog in one of two forms, depending on the box stock in GameData, and
 * carries out the answer. refreshView picks the form and has to run again after the stock changes,
 * because nothing else here updates the view. OnClick tells the buttons apart by object name.
 */
#include "game/screens/PanelConfirmSupport.h"

#include "engine/services/SettingsStore.h"
#include "game/battle/GameData.h"
#include "game/screens/ScreenUtil.h"

void PanelConfirmSupport::refreshView() {
    // The yes button may sit deeper than a direct child (the HUD keeps the buttons under "box").
    eng::Transform* yes = transform().find("btnYes");
    if (!yes) yes = transform().findInDescendants("btnYes");
    if (yes) btnYes = &yes->gameObject();
    bool haveBox = GameData::getInstance().nSuperBox >= 1;
    if (imageTick) imageTick->setEnabled(haveBox);
    if (imageCoin) imageCoin->setEnabled(!haveBox);
    screens::setLabel(txt_title, haveBox ? "askSupport" : "NoSupport");
    screens::setLabel(txt_context, haveBox ? "supportRule" : "UseSupport");
    screens::setLabel(txt_btnYes, "btnYes");
    screens::setLabel(txt_btnNo, "btnNo");
    // Only the picture and label are switched off; the button object stays active, which is why
    // OnClick tests the stock again before it spends a box.
    if (eng::UIImage* image = screens::imageOf(btnYes.get())) image->setEnabled(haveBox);
    if (eng::Text* label = screens::firstText(btnYes)) label->setEnabled(haveBox);
}

void PanelConfirmSupport::OnClick(eng::GameObject* g) {
    GameData& d = GameData::getInstance();
    const std::string name = g ? g->name() : std::string();
    if (name == "btnYes") {
        if (d.nSuperBox > 0) {
            d.nSuperBox -= 1;
            d.coin += kCoins;
            d.rage += kRage;
            // Either lookup may find nothing; the box is still spent and the coins and rage are
            // still added.
            if (eng::GameObject* box = eng::GameObject::find("superBox"))
                if (eng::Transform* mask = box->transform().find("iconmask"))
                    if (auto* image = mask->gameObject().getComponent<eng::UIImage>()) image->setFillAmount(1);
            eng::sendMessage(eng::GameObject::find("PanelTopBar"), "refreshView");
            // Written after the decrement, so a last box is stored as 0. The new coins and rage
            // are not stored here, they only change in GameData.
            eng::SettingsStore::get().setInt("nSuperBox", d.nSuperBox);
            eng::SettingsStore::get().save();
        }
        eng::Time::setTimeScale(d.timeScale);
    } else if (name == "btnNo") {
        eng::Time::setTimeScale(d.timeScale);
    }
    gameObject().setActive(false);
}
