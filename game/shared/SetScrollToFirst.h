#pragma once
// Resets a scroll view when it wakes: vertical and horizontal normalised positions 0 (the bottom
// end and the left end).
#include "engine/core/Core.h"

namespace eng {
class ScrollRect;
}

class SetScrollToFirst : public eng::Component {
public:
    eng::Ref<eng::ScrollRect> scrollRect;

    static void describe(eng::TypeBuilder<SetScrollToFirst>& t);

    void awake() override;
};
