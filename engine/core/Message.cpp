/*
 * Turns a message name into calls on the components of one object. Declaring a handler interns its
 * name as a small integer; a send looks that integer up once, then asks each component's type for
 * a handler by integer and argument kind. The sendMessage overloads lead to the one taking a
 * GameObject& and an argument, which does the work and reports a send nobody received.
 * invokeHandler goes to a single component instead, ignores whether its object is active, and
 * leaves a miss to the caller.
 */
#include "engine/core/Message.h"

#include <deque>
#include <string>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/core/EngineInternal.h"

namespace eng {

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

// An empty or destroyed Ref gives a null obj while the kind stays Object, so handlers for objects
// are still matched and the null is dealt with when the handler is invoked.
MessageArg::MessageArg(const Ref<GameObject>& o) : kind(ArgKind::Object), obj(o.get()) {}

namespace detail {
namespace {
// The keys of ids are views into the strings in names, so those strings must not move. A deque
// leaves its elements in place when it grows at the end; a vector would relocate them and leave
// the keys dangling.
struct MessageNames {
    std::deque<std::string> names{std::string()};  // id 0 is "no such message"
    std::unordered_map<std::string_view, std::uint32_t> ids;
};
MessageNames& messageNames() {
    // Created on first use and not freed, so names can be interned during static initialization
    // and remain readable while other statics are destroyed.
    static MessageNames* m = new MessageNames();
    return *m;
}
}  // namespace

std::uint32_t internMessage(std::string_view name) {
    MessageNames& m = messageNames();
    auto it = m.ids.find(name);
    if (it != m.ids.end()) return it->second;
    m.names.emplace_back(name);
    // With just the placeholder stored, the first name makes the size 2 and gets id 1.
    auto id = static_cast<std::uint32_t>(m.names.size() - 1);
    m.ids.emplace(std::string_view(m.names.back()), id);
    return id;
}

std::uint32_t findMessage(std::string_view name) {
    MessageNames& m = messageNames();
    auto it = m.ids.find(name);
    return it == m.ids.end() ? 0 : it->second;
}

const std::string& messageName(std::uint32_t id) {
    MessageNames& m = messageNames();
    return id < m.names.size() ? m.names[id] : m.names[0];
}
}  // namespace detail

namespace {

void noReceiver(std::string_view name, SendMessageOptions options) {
    if (options == SendMessageOptions::RequireReceiver)
        Log::error("SendMessage " + std::string(name) + " has no receiver!");
}

}  // namespace

bool sendMessage(GameObject& target, std::string_view name, const MessageArg& arg, SendMessageOptions options) {
    if (!target.alive() || !target.activeInHierarchy()) {
        noReceiver(name, options);
        return false;
    }
    bool any = false;
    if (std::uint32_t id = detail::findMessage(name)) {
        // A snapshot: handlers may add or destroy components while we go.
        const auto& comps = target.components();
        // Up to 16 components are copied to the stack; 17 or more cost a heap allocation per send.
        constexpr std::size_t kInline = 16;
        Component* inlineBuf[kInline];
        std::vector<Component*> heap;
        Component** snap = inlineBuf;
        std::size_t n = comps.size();
        if (n > kInline) {
            heap.assign(comps.begin(), comps.end());
            snap = heap.data();
        } else {
            for (std::size_t i = 0; i < n; ++i) inlineBuf[i] = comps[i];
        }
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = snap[i];
            // Both states are tested again at each step because an earlier handler may have
            // changed them. A destroyed component is skipped, while an object that became inactive
            // ends the send for the components that remain.
            if (!c->alive()) continue;
            if (!target.activeInHierarchy()) break;
            const HandlerInfo* h = c->typeInfo().findHandler(id, arg.kind);
            if (!h) continue;
            // Set before the call, so finding a handler counts as received whatever the handler
            // then does.
            any = true;
            EngineAccess::guarded(*c, h->name.c_str(), [&] { h->call->invoke(*c, arg); });
        }
    }
    if (!any) noReceiver(name, options);
    return any;
}

bool sendMessage(GameObject& target, std::string_view name, SendMessageOptions options) {
    return sendMessage(target, name, MessageArg{}, options);
}

bool sendMessage(GameObject* target, std::string_view name, const MessageArg& arg, SendMessageOptions options) {
    if (!target || !target->alive()) {
        noReceiver(name, options);
        return false;
    }
    return sendMessage(*target, name, arg, options);
}

bool sendMessage(GameObject* target, std::string_view name, SendMessageOptions options) {
    return sendMessage(target, name, MessageArg{}, options);
}

bool sendMessage(const Ref<GameObject>& target, std::string_view name, const MessageArg& arg,
                 SendMessageOptions options) {
    return sendMessage(target.get(), name, arg, options);
}

bool sendMessage(const Ref<GameObject>& target, std::string_view name, SendMessageOptions options) {
    return sendMessage(target.get(), name, MessageArg{}, options);
}

bool invokeHandler(Component& target, std::string_view name, const MessageArg& arg) {
    if (!target.alive()) return false;
    const HandlerInfo* h = target.typeInfo().findHandler(name, arg.kind);
    if (!h) return false;
    EngineAccess::guarded(target, h->name.c_str(), [&] { h->call->invoke(target, arg); });
    return true;
}

}  // namespace eng
