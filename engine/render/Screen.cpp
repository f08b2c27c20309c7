/*
 * Holds the screen's size, density and refresh rate in one shared object whose setters ignore
 * values that are not positive, so a reader never gets a zero size.
 */
#include "engine/render/Screen.h"

namespace eng {
namespace {

struct ScreenState {
    int width = 1280, height = 720, refresh = 60;
    float dpi = 96;
};

ScreenState& s() {
    static ScreenState st;
    return st;
}

}  // namespace

int Screen::width() { return s().width; }
int Screen::height() { return s().height; }
float Screen::dpi() { return s().dpi; }
Resolution Screen::currentResolution() { return {s().width, s().height, s().refresh}; }

void Screen::setSize(int width, int height) {
    // Both are checked before either is stored: 0 x 600 leaves the old pair intact.
    if (width < 1 || height < 1) return;
    s().width = width;
    s().height = height;
}

void Screen::setDpi(float dpi) {
    if (dpi > 0) s().dpi = dpi;
}

void Screen::setRefreshRate(int hz) {
    if (hz > 0) s().refresh = hz;
}

void Screen::reset() { s() = ScreenState{}; }

}  // namespace eng
