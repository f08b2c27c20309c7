#pragma once
// A one-line notice that shows at full opacity and fades out by 0.01 alpha a frame (frames, not
// game time: it fades while the game is paused too), hiding itself at alpha 0, about 100 frames
// after its message. Messages ("PeopleReachLimit", "notUnlocked" with a level, "showLevel") set the
// line and start the fade over; senders make the object active first.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class PanelTip : public eng::Component {
public:
    static constexpr float kStep = 0.01f;

    eng::Ref<eng::Text> mytext;
    eng::Ref<eng::UIImage> image;
    bool isFadeOut = false;

    static void describe(eng::TypeBuilder<PanelTip>& t) {
        t.field("mytext", &PanelTip::mytext).field("image", &PanelTip::image).field("isFadeOut", &PanelTip::isFadeOut);
        t.handler("PeopleReachLimit", &PanelTip::PeopleReachLimit)
            .handler("notUnlocked", &PanelTip::notUnlocked)
            .handler("showLevel", &PanelTip::showLevel);
    }

    void update() override;

    void PeopleReachLimit();
    void notUnlocked(std::int32_t clv);
    void showLevel();

private:
    void show(const std::string& line);
};
