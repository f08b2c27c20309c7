/*
 * Builds one line from the screen's pixel size, density and physical size; `start` fills the label
 * once, and the static helpers work without a component.
 */
#include "game/online/device/StudioSystemInfo.h"

#include <cstdio>

#include "engine/render/Screen.h"
#include "game/online/OnlineText.h"

std::string StudioSystemInfo::real(double v) {
    // snprintf follows the C locale, which the engine never changes (no setlocale call).
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
}

std::string StudioSystemInfo::text(int width, int height, float dpi) {
    double d = dpi > 0 ? dpi : 0;
    // Pixels over dots per inch gives inches, times 25.4 gives millimetres: 1080 pixels at 480 dpi
    // print 57.15. A zero, negative or NaN density prints 0 instead of being divided by.
    std::string mmW = d > 0 ? real(width / d * 25.4) : "0", mmH = d > 0 ? real(height / d * 25.4) : "0";
    return online::formatText("screenWidth{0} screenHeight:{1} screenDPI:{2} mmWidth:{3} mmHeight:{4}",
                              {std::to_string(width), std::to_string(height), real(dpi), mmW, mmH});
}

void StudioSystemInfo::start() {
    if (info) info->text = text(eng::Screen::width(), eng::Screen::height(), eng::Screen::dpi());
}
