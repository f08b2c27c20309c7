#include "engine/graph/GraphOwner.h"

#include <algorithm>

namespace eng {

bool GraphOwner::hasEvent(std::string_view name) const {
    if (events.find(std::string(name)) != events.end()) return true;
    return std::any_of(bindings.begin(), bindings.end(), [&](const GraphEventBinding& b) { return b.event == name; });
}

bool GraphOwner::sendEvent(std::string_view name) {
    if (!isActiveAndEnabled()) return false;
    // A call may destroy this owner or rebind it: the owner is checked after each list, the
    // bindings are walked by index, and CallList::invoke works on copies of its entries.
    Ref<GraphOwner> self(this);
    const std::string key(name);
    bool bound = false;
    if (auto it = events.find(key); it != events.end()) {
        bound = true;
        it->second.invoke();
    }
    for (std::size_t i = 0; self.get() && i < bindings.size(); ++i) {
        if (bindings[i].event != key) continue;
        bound = true;
        bindings[i].calls.invoke();
    }
    if (self.get() && isActiveAndEnabled()) onGraphEvent(name);
    return bound;
}

std::vector<GraphOwner*> GraphOwner::findAllActive() { return findObjectsOfType<GraphOwner>(); }

}  // namespace eng
