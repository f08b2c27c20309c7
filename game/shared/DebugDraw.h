#pragma once
// Debug lines of the studio's tools. Such lines show only in an editor, and this engine has none,
// so nothing is drawn; while recording is on (tests, tools) every line is kept in order so that
// what a query would have shown can be read back.
#include <vector>

#include "engine/core/Math.h"

class DebugDraw {
public:
    struct Line {
        eng::Vec3 from, to;
        eng::Color color;
    };

    static void DrawLine(const eng::Vec3& from, const eng::Vec3& to, const eng::Color& color);

    static void setRecording(bool on);
    static bool recording();
    static const std::vector<Line>& recorded();
    static void clear();
};
