/*
 * Keeps the age label of a chat line current. start records the creation time and launches
 * UpdateTime, which rewrites the label through ageText until onDestroy clears isRunning.
 */
#include "game/online/chat/ThongTinNoiDungChat.h"

#include <cmath>

#include "game/online/chat/ChatClock.h"
#include "game/online/chat/PanelAutoResize.h"

void ThongTinNoiDungChat::describe(eng::TypeBuilder<ThongTinNoiDungChat>& t) {
    t.field("text", &ThongTinNoiDungChat::text)
        .field("autoResize", &ThongTinNoiDungChat::autoResize)
        .field("avatar", &ThongTinNoiDungChat::avatar)
        .field("time", &ThongTinNoiDungChat::time)
        .field("playerName", &ThongTinNoiDungChat::playerName);
}

void ThongTinNoiDungChat::start() {
    timeCreate = ChatClock::now();
    // Must be set before the routine starts, because UpdateTime loops only while it is true.
    isRunning = true;
    startRoutine(UpdateTime(), "UpdateTime");
}

void ThongTinNoiDungChat::onDestroy() { isRunning = false; }

// Tests the largest unit first and rounds down: 3599 gives "59m", 7200 gives "2h".
std::string ThongTinNoiDungChat::GetFormattedTime(double seconds) {
    auto whole = [](double v) { return std::to_string(static_cast<long long>(std::floor(v))); };
    if (seconds / 86400.0 >= 1.0) return whole(seconds / 86400.0) + "d";
    if (seconds / 3600.0 >= 1.0) return whole(seconds / 3600.0) + "h";
    if (seconds / 60.0 >= 1.0) return whole(seconds / 60.0) + "m";
    return whole(seconds < 0 ? 0 : seconds) + "s";
}

std::string ThongTinNoiDungChat::ageText(double seconds) {
    if (seconds / 60.0 < 1.0) return "Now";
    return GetFormattedTime(seconds);
}

eng::Routine ThongTinNoiDungChat::UpdateTime() {
    while (isRunning) {
        // The label is written before the first wait, so it reads "Now" at once. The time
        // reference is optional.
        if (time) time->text = ageText(ChatClock::now() - timeCreate);
        co_await eng::waitSeconds(1.0f);
    }
}
