#pragma once
// Named messages: `sendMessage(object, "hurt", int32_t(5))` calls, synchronously and in component
// order, every handler named "hurt" that takes an int on the components of an active object,
// enabled or not. Handlers are declared in a component's `describe` (see Reflection.h).
//
// The argument is one of: none, int32, float (a double argument is passed as float), text, or a
// GameObject. The handler is chosen by name and argument kind: "hurt" taking text and "hurt" taking
// an int are different handlers.
//
// An inactive object receives nothing. With RequireReceiver (the default) a send that reaches no
// handler (the object is missing or inactive, or no component has a handler of that name and
// kind) logs the error "SendMessage <name> has no receiver!"; DontRequireReceiver drops it silently.
// The name is resolved once per send through a hash map; nothing is looked up per frame.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class GameObject;
class Component;
template <class T>
class Ref;

enum class ArgKind : std::uint8_t { None, Int, Float, String, Object };
const char* argKindName(ArgKind k);

enum class SendMessageOptions : std::uint8_t { RequireReceiver, DontRequireReceiver };

// The argument of a message. A text argument is a view: it lives for the duration of the call.
struct MessageArg {
    ArgKind kind = ArgKind::None;
    std::int32_t i = 0;
    float f = 0;
    std::string_view s;
    GameObject* obj = nullptr;

    MessageArg() = default;
    MessageArg(std::int32_t v) : kind(ArgKind::Int), i(v) {}                 // NOLINT
    MessageArg(float v) : kind(ArgKind::Float), f(v) {}                      // NOLINT
    MessageArg(double v) : kind(ArgKind::Float), f(static_cast<float>(v)) {} // NOLINT
    MessageArg(const char* v) : kind(ArgKind::String), s(v ? v : "") {}      // NOLINT
    MessageArg(std::string_view v) : kind(ArgKind::String), s(v) {}          // NOLINT
    MessageArg(const std::string& v) : kind(ArgKind::String), s(v) {}        // NOLINT
    MessageArg(GameObject* o) : kind(ArgKind::Object), obj(o) {}             // NOLINT
    MessageArg(GameObject& o) : kind(ArgKind::Object), obj(&o) {}            // NOLINT
    MessageArg(const Ref<GameObject>& o);                                    // NOLINT

    static MessageArg none() { return {}; }
};

// True when at least one handler ran.
bool sendMessage(GameObject& target, std::string_view name, const MessageArg& arg,
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);
bool sendMessage(GameObject& target, std::string_view name,
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);
// A null or destroyed target counts as "no receiver".
bool sendMessage(GameObject* target, std::string_view name, const MessageArg& arg,
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);
bool sendMessage(GameObject* target, std::string_view name,
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);
bool sendMessage(const Ref<GameObject>& target, std::string_view name, const MessageArg& arg,
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);
bool sendMessage(const Ref<GameObject>& target, std::string_view name,
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);

// Calls the handler `name` of that argument kind on one component (active object or not, enabled or
// not). False when its type has no such handler. Used by call lists bound to a component.
bool invokeHandler(Component& target, std::string_view name, const MessageArg& arg);

namespace detail {
// Message names are interned once; 0 means "no handler anywhere has this name".
std::uint32_t internMessage(std::string_view name);
std::uint32_t findMessage(std::string_view name);
const std::string& messageName(std::uint32_t id);
}  // namespace detail

}  // namespace eng
