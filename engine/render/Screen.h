#pragma once
// The screen the game draws on: its size in pixels and density. The application keeps it in step
// with the graphics device (window resizes included); code without a device (tests) sees the
// default 1280 x 720 at 96 dots per inch unless it sets a size.
namespace eng {

struct Resolution {
    int width = 0, height = 0, refreshRate = 0;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static Resolution currentResolution();
    static void setSize(int width, int height);  // values below 1 are ignored
    static void setDpi(float dpi);
    static void setRefreshRate(int hz);
    static void reset();  // back to the defaults
};

}  // namespace eng
