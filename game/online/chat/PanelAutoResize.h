#pragma once
// Fits a panel around its text with `padding` on each side: measures the text's preferred size
// within the width of `TextRectTransform`, sizes the panel to it plus twice the padding, then
// stretches the panel's anchors and insets the text by the padding. Runs when it starts.
#include "engine/core/Core.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class PanelAutoResize : public eng::Component {
public:
    eng::Ref<eng::Text> text;
    eng::Ref<eng::RectTransform> panelRectTransform;
    eng::Ref<eng::RectTransform> TextRectTransform;
    float padding = 10;

    static void describe(eng::TypeBuilder<PanelAutoResize>& t) {
        t.field("text", &PanelAutoResize::text)
            .field("panelRectTransform", &PanelAutoResize::panelRectTransform)
            .field("TextRectTransform", &PanelAutoResize::TextRectTransform)
            .field("padding", &PanelAutoResize::padding);
    }

    void start() override { ResizePanel(); }
    void ResizePanel();
};
