#pragma once
// One popup window: sets its title, message and button label and, when asked, closes itself
// `duration` seconds of game time after it was shown (so it stays open while the game is paused).
// Texts show as plain text (rich text off), cleaned of controls and cut to 200 characters: they
// may come from a server or another player. `EffecrRoutine` plays the window's effect sequences;
// `show` plays none.
#include "engine/core/Core.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class Popup : public eng::Component {
public:
    eng::Ref<eng::Text> title;
    eng::Ref<eng::Text> content;
    eng::Ref<eng::Text> btnLabal;
    eng::Ref<eng::Button> btn;
    eng::Ref<eng::FeedbackPlayer> showEffect;
    eng::Ref<eng::FeedbackPlayer> hideEffect;
    float duration = 1.0f;

    static void describe(eng::TypeBuilder<Popup>& t) {
        t.field("title", &Popup::title)
            .field("content", &Popup::content)
            .field("btnLabal", &Popup::btnLabal)
            .field("btn", &Popup::btn)
            .field("showEffect", &Popup::showEffect)
            .field("hideEffect", &Popup::hideEffect)
            .field("duration", &Popup::duration);
        t.handler("Close", &Popup::Close);
    }

    void show(const std::string& tit, const std::string& mes, const std::string& btnLabel, bool autoClose);
    eng::Routine EffecrRoutine(bool autoClose);
    // Closes the window (for its button's binding).
    void Close();

    void update() override;

    float closeTime() const { return timetoClose; }
    bool closesByItself() const { return autoClose_; }

private:
    float timetoClose = 0;
    bool autoClose_ = false;
};
