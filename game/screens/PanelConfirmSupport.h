#pragma once
// The support-box dialog, shown (with the game paused) by the "superBox" icon. With a box in
// stock it offers one: yes spends it for 2000 coins and 2000 rage, restarts the icon's cool-down,
// redraws the top bar and stores and saves the stock at once. Without one it says so and shows
// only the no button. The yes button is looked up among the dialog's descendants (the HUD keeps
// it under "box"). Every answer resumes at GameData::timeScale and closes the dialog.
#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class PanelConfirmSupport : public eng::Component {
public:
    static constexpr std::int32_t kCoins = 2000;
    static constexpr std::int32_t kRage = 2000;

    eng::Ref<eng::Text> txt_title;
    eng::Ref<eng::Text> txt_context;
    eng::Ref<eng::Text> txt_btnYes;
    eng::Ref<eng::Text> txt_btnNo;
    eng::Ref<eng::UIImage> imageCoin;
    eng::Ref<eng::UIImage> imageTick;
    eng::Ref<eng::GameObject> btnYes;

    static void describe(eng::TypeBuilder<PanelConfirmSupport>& t) {
        t.field("txt_title", &PanelConfirmSupport::txt_title)
            .field("txt_context", &PanelConfirmSupport::txt_context)
            .field("txt_btnYes", &PanelConfirmSupport::txt_btnYes)
            .field("txt_btnNo", &PanelConfirmSupport::txt_btnNo)
            .field("imageCoin", &PanelConfirmSupport::imageCoin)
            .field("imageTick", &PanelConfirmSupport::imageTick)
            .field("btnYes", &PanelConfirmSupport::btnYes);
        t.handler("refreshView", &PanelConfirmSupport::refreshView).handler("OnClick", &PanelConfirmSupport::OnClick);
    }

    void start() override { refreshView(); }

    void refreshView();
    void OnClick(eng::GameObject* g);
};
