#pragma once
// Static UI helpers: balancing a list's children, input-field focus and the UI selection.
#include <cstdint>

#include "engine/core/Core.h"

class UIUtils {
public:
    // Makes `parent` hold `amount` children: copies of `aTemplate` (keeping its local placement)
    // are added as last children while it has fewer; then the children from the last down to index
    // `amount` are destroyed at the end of the frame. Children that stay are reused as they are. A
    // negative amount counts as 0.
    static void BalancePrefabs(eng::GameObject& aTemplate, std::int32_t amount, eng::Transform& parent);
    // True when an enabled input field on an active object currently takes typed input.
    static bool AnyInputActive();
    // Clears the UI's selection unless mouse button 0, 1 or 2 is held down.
    static void DeselectCarefully();
};
