#pragma once
// Gives its button a physical size from the screen's dots per inch: `buttonSizeInMillimeters`
// high and twice that wide. Nothing runs `Size` by itself (a scene binding may).
#include "engine/core/Core.h"

class AutoButtonSizer : public eng::Component {
public:
    float buttonSizeInMillimeters = 10;

    static void describe(eng::TypeBuilder<AutoButtonSizer>& t) {
        t.field("buttonSizeInMillimeters", &AutoButtonSizer::buttonSizeInMillimeters);
        t.handler("Size", &AutoButtonSizer::Size);
    }

    void Size();
};
