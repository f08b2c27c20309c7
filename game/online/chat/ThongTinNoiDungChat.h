#pragma once
// One line of the chat list: the message, the sender's name and a live age label ("Now" in the
// first minute, then whole minutes, hours or days: "1m", "1h", "2d"), refreshed once per second
// of game time (so it stands still while the game is paused). Ages come from ChatClock, which is
// monotonic: a wall clock set back never gives a negative age.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class PanelAutoResize;

class ThongTinNoiDungChat : public eng::Component {
public:
    eng::Ref<eng::Text> text;
    eng::Ref<PanelAutoResize> autoResize;
    eng::Ref<eng::UIImage> avatar;
    eng::Ref<eng::Text> time;
    eng::Ref<eng::Text> playerName;
    double timeCreate = 0;  // ChatClock seconds when the line was shown

    static void describe(eng::TypeBuilder<ThongTinNoiDungChat>& t);

    void start() override;
    void onDestroy() override;

    eng::Routine UpdateTime();
    // The age text of `seconds` (one minute or more): "{0}d", "{0}h", "{0}m", else "{0}s".
    static std::string GetFormattedTime(double seconds);
    // What the label shows for an age: "Now" below one minute (and for a negative age).
    static std::string ageText(double seconds);

    bool running() const { return isRunning; }

private:
    bool isRunning = false;
};
