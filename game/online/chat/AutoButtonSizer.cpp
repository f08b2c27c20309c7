/*
 * Converts millimetres to pixels through the screen's dpi and writes the result to the size delta
 * of the RectTransform on the same object, logging the numbers on the way.
 */
#include "game/online/chat/AutoButtonSizer.h"

#include "engine/base/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/online/OnlineText.h"
#include "game/online/device/StudioSystemInfo.h"

void AutoButtonSizer::Size() {
    int w = eng::Screen::width(), h = eng::Screen::height();
    float dpi = eng::Screen::dpi();
    if (dpi <= 0) {
        eng::Log::warning("AutoButtonSizer: the screen's dpi is unknown; the button keeps its size");
        return;
    }
    auto real = StudioSystemInfo::real;
    eng::Log::info(online::formatText("mmWidth:{0} mmHeight:{1}", {real(w / dpi * 25.4), real(h / dpi * 25.4)}));
    // At 254 dpi and 10 mm this is 100 pixels, so the size delta becomes 200 by 100.
    float px = dpi * buttonSizeInMillimeters / 25.4f;
    eng::Log::info(online::formatText("screenWidth{0} screenHeight:{1} screenDPI:{2} buttonSizeInPixels:{3}",
                                      {std::to_string(w), std::to_string(h), real(dpi), real(px)}));
    if (auto* rt = getComponent<eng::RectTransform>()) rt->setSizeDelta({2 * px, px});
}
