/*
 * Sizes a panel from the measured text, capping only the width; without a text or a panel it does
 * nothing.
 */
#include "game/online/chat/PanelAutoResize.h"

void PanelAutoResize::ResizePanel() {
    if (!text || !panelRectTransform) return;
    float w = text->preferredWidth();
    float h = text->preferredHeight();
    if (TextRectTransform) {
        // A limit of zero or less means no cap. With limit 200, padding 10 and a preferred width
        // of 260, the width passed on is 220.
        float limit = TextRectTransform->rect().width;
        if (limit > 0 && w > limit) w = limit;
    }
    panelRectTransform->setSizeDelta({w + 2 * padding, h + 2 * padding});
    panelRectTransform->setAnchorMin({0, 0});
    panelRectTransform->setAnchorMax({1, 1});
    if (auto* rt = text->gameObject().getComponent<eng::RectTransform>()) {
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({1, 1});
        rt->setOffsetMin({padding, padding});
        rt->setOffsetMax({-padding, -padding});
    }
}
