/*
 * Opens one popup window with its texts and closes it when a deadline set by `show` has passed,
 * which `update` checks each frame.
 */
#include "game/online/popup/Popup.h"

#include "game/online/OnlineText.h"

void Popup::show(const std::string& tit, const std::string& mes, const std::string& btnLabel, bool autoClose) {
    gameObject().setActive(true);
    // A text element the scene leaves unset is skipped. Rich text goes off before the text is set,
    // so tags in it show as typed.
    auto set = [](eng::Ref<eng::Text>& element, const std::string& text) {
        if (!element) return;
        element->richText = false;
        element->text = online::plainText(text);
    };
    set(content, mes);
    set(title, tit);
    set(btnLabal, btnLabel);
    autoClose_ = autoClose;
    // Showing an open window again moves the deadline: shown at 10 and again at 10.5 with a
    // duration of 1, it closes at 11.5.
    timetoClose = eng::Time::time() + duration;
}

eng::Routine Popup::EffecrRoutine(bool autoClose) {
    if (showEffect) showEffect->play();
    if (!autoClose) co_return;
    co_await eng::waitSeconds(duration);
    if (hideEffect) hideEffect->play();
    co_await eng::waitSeconds(0.3f);
    gameObject().setActive(false);
}

void Popup::Close() { gameObject().setActive(false); }

void Popup::update() {
    if (autoClose_ && eng::Time::time() >= timetoClose) gameObject().setActive(false);
}
