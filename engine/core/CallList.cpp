/*
 * Runs a list's bound data entries and then its code listeners, handing each an optional argument.
 * Data entries are resolved by handler name on an object or a component, while listeners are plain
 * functions wrapped to one signature and known by id. One routine does all invoking and works on
 * copies, so calls may edit the list freely.
 */
#include "engine/core/CallList.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/EngineInternal.h"

namespace eng {

namespace {
// One counter serves all lists, so ids do not repeat between them. It starts at 1 because
// addListener returns 0 for an empty function.
CallList::ListenerId nextListenerId() {
    static CallList::ListenerId next = 1;
    return next++;
}
}  // namespace

CallList::ListenerId CallList::addRaw(std::function<void(const MessageArg*)> fn) {
    ListenerId id = nextListenerId();
    listeners_.push_back({id, std::move(fn)});
    return id;
}

CallList::ListenerId CallList::addListener(std::function<void()> fn) {
    if (!fn) return 0;
    return addRaw([f = std::move(fn)](const MessageArg*) { f(); });
}

bool CallList::removeListener(ListenerId id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

void CallList::removeAllListeners() { listeners_.clear(); }

void CallList::invokeWith(const MessageArg* dynamicArg) {
    if (entries_.empty() && listeners_.empty()) return;  // the usual case for an unbound list
    // Copies: a call may change this list (or destroy its owner).
    std::vector<CallEntry> entries = entries_;
    // A listener removed by an earlier call in this pass is therefore still called once more.
    std::vector<Listener> listeners = listeners_;
    for (const CallEntry& e : entries) {
        // Looked up at its turn, so a target destroyed by an earlier entry is skipped.
        Object* target = e.target.get();
        if (!target) continue;
        MessageArg arg;
        // A plain invoke() passes null, so even a dynamic entry then falls back to its fixed
        // argument.
        if (e.dynamicArg && dynamicArg) {
            arg = *dynamicArg;
        } else {
            switch (e.argKind) {
                case ArgKind::None: break;
                case ArgKind::Int: arg = MessageArg(e.intArg); break;
                case ArgKind::Float: arg = MessageArg(e.floatArg); break;
                case ArgKind::String: arg = MessageArg(e.stringArg); break;
                case ArgKind::Object: arg = MessageArg(e.objectArg.get()); break;
            }
        }
        if (target->objectKind() == ObjectKind::GameObject) {
            sendMessage(*static_cast<GameObject*>(target), e.method, arg, SendMessageOptions::DontRequireReceiver);
        } else if (target->objectKind() == ObjectKind::Component) {
            auto* c = static_cast<Component*>(target);
            if (!invokeHandler(*c, e.method, arg))
                Log::error("CallList: " + c->typeName() + " has no handler \"" + e.method + "\" taking " +
                           argKindName(arg.kind));
        }
    }
    for (const Listener& l : listeners) {
        // Caught per listener, so one that throws does not stop those after it.
        try {
            l.fn(dynamicArg);
        } catch (const std::exception& ex) {
            Log::error(std::string("Exception in a call list listener: ") + ex.what());
        } catch (...) {
            Log::error("Exception in a call list listener");
        }
    }
}

}  // namespace eng
