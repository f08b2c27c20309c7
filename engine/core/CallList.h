#pragma once
// Lists of calls bound in scene data (a button's click, an effect's end) plus listeners added in
// code.
//
// Data entries come from scene files:
//   {"target": {"ref": "/Canvas/Panel"}, "method": "refreshView"}
//   {"target": {"ref": "Fader", "component": "PanelFade"}, "method": "returnTitle", "arg": 3}
// An entry whose target is an object calls, like sendMessage without a required receiver, every
// handler of that name and argument kind on the object's components (nothing when the object is
// inactive); an entry whose target is a component calls that component's handler (whatever its
// enabled state). Targets that have been destroyed are skipped.
//
// `invoke()` runs the data entries in order, then the code listeners in the order they were added.
// `removeAllListeners()` removes only code listeners; the data entries stay. Copying a CallList
// (instantiate copies component fields) copies the data entries, not the code listeners.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Message.h"
#include "engine/core/Object.h"

namespace eng {

struct CallEntry {
    Ref<Object> target;  // a GameObject or a Component
    std::string method;
    ArgKind argKind = ArgKind::None;
    std::int32_t intArg = 0;
    float floatArg = 0;
    std::string stringArg;
    Ref<GameObject> objectArg;
    bool dynamicArg = false;  // CallList1: pass the invoke argument instead of a fixed one
};

class CallList {
public:
    using ListenerId = std::uint64_t;

    CallList() = default;
    CallList(const CallList& o) : entries_(o.entries_) {}
    CallList& operator=(const CallList& o) {
        entries_ = o.entries_;
        return *this;
    }
    CallList(CallList&&) = default;
    CallList& operator=(CallList&&) = default;
    virtual ~CallList() = default;

    ListenerId addListener(std::function<void()> fn);
    bool removeListener(ListenerId id);
    void removeAllListeners();
    std::size_t listenerCount() const { return listeners_.size(); }

    void addEntry(CallEntry entry) { entries_.push_back(std::move(entry)); }
    void clearEntries() { entries_.clear(); }
    const std::vector<CallEntry>& entries() const { return entries_; }
    std::vector<CallEntry>& entries() { return entries_; }

    // No entry and no listener: invoking would call nothing (most lists are unbound).
    bool empty() const { return entries_.empty() && listeners_.empty(); }

    void invoke() {
        if (!empty()) invokeWith(nullptr);
    }

protected:
    struct Listener {
        ListenerId id;
        std::function<void(const MessageArg*)> fn;
    };
    void invokeWith(const MessageArg* dynamicArg);
    ListenerId addRaw(std::function<void(const MessageArg*)> fn);

    std::vector<CallEntry> entries_;
    std::vector<Listener> listeners_;
};

// A call list whose invoke passes an argument (int32_t, float, std::string or GameObject*) to code
// listeners and to data entries marked `"dynamic": true`.
template <class A>
class CallList1 : public CallList {
    static_assert(std::is_same_v<A, std::int32_t> || std::is_same_v<A, float> || std::is_same_v<A, std::string> ||
                      std::is_same_v<A, GameObject*>,
                  "CallList1 takes int32_t, float, std::string or GameObject*");

public:
    using CallList::addListener;
    using CallList::invoke;
    ListenerId addListener(std::function<void(A)> fn) {
        return addRaw([f = std::move(fn)](const MessageArg* a) { f(fromArg(a)); });
    }
    void invoke(const A& arg) {
        MessageArg m(arg);
        invokeWith(&m);
    }

private:
    static A fromArg(const MessageArg* a) {
        if constexpr (std::is_same_v<A, std::int32_t>) return a ? a->i : 0;
        else if constexpr (std::is_same_v<A, float>) return a ? a->f : 0.0f;
        else if constexpr (std::is_same_v<A, std::string>) return a ? std::string(a->s) : std::string();
        else return a ? a->obj : nullptr;
    }
};

// A call list whose invoke passes two arguments (each int32_t, float or std::string): code
// listeners get both; data entries marked `"dynamic": true` get the first (handlers take one
// argument), the others their fixed argument. Main thread only, like every call list.
template <class A, class B>
class CallList2 : public CallList {
    static_assert(std::is_same_v<A, std::int32_t> || std::is_same_v<A, float> || std::is_same_v<A, std::string>,
                  "CallList2 takes int32_t, float or std::string");
    static_assert(std::is_same_v<B, std::int32_t> || std::is_same_v<B, float> || std::is_same_v<B, std::string>,
                  "CallList2 takes int32_t, float or std::string");

public:
    using CallList::addListener;
    ListenerId addListener(std::function<void(A, B)> fn) {
        return addRaw([f = std::move(fn)](const MessageArg* a) { f(fromArg(a), current_ ? *current_ : B{}); });
    }
    void invoke(const A& first, const B& second) {
        MessageArg m(first);
        const B* outer = current_;  // a listener may invoke another list of this type
        current_ = &second;
        try {
            invokeWith(&m);
        } catch (...) {
            current_ = outer;
            throw;
        }
        current_ = outer;
    }

private:
    static A fromArg(const MessageArg* a) {
        if constexpr (std::is_same_v<A, std::int32_t>) return a ? a->i : 0;
        else if constexpr (std::is_same_v<A, float>) return a ? a->f : 0.0f;
        else return a ? std::string(a->s) : std::string();
    }
    static inline const B* current_ = nullptr;
};

}  // namespace eng
