#pragma once
// Writes the screen's size in pixels and millimetres and its dots per inch into `info` when it
// starts. Reals print as C-locale %.7g ("57.15", "101.6", "420").
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class StudioSystemInfo : public eng::Component {
public:
    eng::Ref<eng::Text> info;

    static void describe(eng::TypeBuilder<StudioSystemInfo>& t) { t.field("info", &StudioSystemInfo::info); }

    void start() override;
    static std::string text(int width, int height, float dpi);
    // A real as C-locale "%.7g".
    static std::string real(double v);
};
