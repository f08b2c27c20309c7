#pragma once
// A string-keyed event hub: listeners with 0 to 4 typed arguments, raised by name.
//
//   hub.addListener("OnAvatarSave", this, &Profile::onSave);      // member function
//   auto t = hub.addListener("coin", [](int n) { ... }, this);     // callable, with an owner
//   hub.raise("coin", 5);
//   hub.removeListener("OnAvatarSave", this, &Profile::onSave);   // by identity
//   hub.removeListener(t);                                        // by token
//   hub.removeAllFor(this);                                       // everything `this` holds
//
// Rules:
// - raise() delivers synchronously, in registration order, over a snapshot of the event's listeners
//   taken when the raise starts: a listener added during a delivery first hears the next raise.
// - A listener removed during a delivery is not called after its removal, even by that delivery:
//   removal often comes from the listener's owner being destroyed, and calling it then would touch a
//   dead object.
// - Raising an event with no listener does nothing. A listener whose argument types differ from the
//   raise's is skipped with a warning naming the event. Types are compared after decay; texts given
//   as string literals, `const char*` or std::string_view are raised (and received) as std::string.
//   Ask for other conversions with explicit types: raise<float>("speed", 2).
// - Listeners take their arguments by value or const reference.
// - A listener that throws is logged as an error naming the event; delivery goes on with the next.
// - Identity: a member function is the pair (object, member); a free function its address. Adding the
//   same identity twice makes two subscriptions (called twice); each removal by identity takes back
//   the newest one. Removing an absent listener does nothing and returns false.
// - Owner: member-function listeners are owned by their object; callables by the `owner` given at
//   addListener (none by default). removeAllFor(owner) withdraws every subscription of that owner.
// - Main thread only, like all scene code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace eng {

namespace event_detail {

// Argument types of a listener's call operator.
template <class F> struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A> struct Signature<R (*)(A...)> { using Args = std::tuple<A...>; };
template <class R, class... A> struct Signature<R (*)(A...) noexcept> { using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...)> { using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const> { using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...) noexcept> { using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const noexcept> { using Args = std::tuple<A...>; };

template <class T>
inline constexpr bool kAcceptable =
    !std::is_reference_v<T> || (std::is_lvalue_reference_v<T> && std::is_const_v<std::remove_reference_t<T>>);

// What a listener parameter or a raise argument is compared as.
template <class T>
using Decayed = std::conditional_t<std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*> ||
                                       std::is_same_v<std::decay_t<T>, std::string_view>,
                                   std::string, std::decay_t<T>>;

template <class Tuple> struct Stored;
template <class... A> struct Stored<std::tuple<A...>> {
    static_assert(sizeof...(A) <= 4, "event listeners take at most 4 arguments");
    static_assert((kAcceptable<A> && ...), "event listeners take their arguments by value or const reference");
    using type = std::tuple<Decayed<A>...>;
};

std::string describeTypes(const std::type_info& tupleType);

}  // namespace event_detail

class EventHub {
public:
    using Token = std::uint64_t;  // 0 is never a valid token

    EventHub();
    ~EventHub();
    EventHub(const EventHub&) = delete;
    EventHub& operator=(const EventHub&) = delete;

    // The process-wide hub.
    static EventHub& get();

    // A callable (lambda, function object, std::function or free function) taking 0 to 4 arguments.
    template <class F>
    Token addListener(std::string_view name, F&& listener, const void* owner = nullptr) {
        using Fn = std::decay_t<F>;
        using Args = typename event_detail::Stored<typename event_detail::Signature<Fn>::Args>::type;
        Identity id;
        if constexpr (std::is_pointer_v<Fn>) id = Identity::of(nullptr, listener);
        return addEntry(name, typeid(Args), owner, std::move(id),
                        [fn = Fn(std::forward<F>(listener))](const void* args) mutable {
                            std::apply(fn, *static_cast<const Args*>(args));
                        });
    }

    // A member function of `object`; the object owns the subscription.
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    Token addListener(std::string_view name, C* object, M member) {
        using Args = typename event_detail::Stored<typename event_detail::Signature<M>::Args>::type;
        return addEntry(name, typeid(Args), object, Identity::of(object, member), [object, member](const void* args) {
            std::apply([&](const auto&... a) { (object->*member)(a...); }, *static_cast<const Args*>(args));
        });
    }
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    Token add(std::string_view name, C* object, M member) {
        return addListener(name, object, member);
    }

    bool removeListener(Token token);
    template <class R, class... A>
    bool removeListener(std::string_view name, R (*function)(A...)) {
        return removeIdentity(name, Identity::of(nullptr, function));
    }
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    bool removeListener(std::string_view name, C* object, M member) {
        return removeIdentity(name, Identity::of(object, member));
    }
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    bool remove(std::string_view name, C* object, M member) {
        return removeListener(name, object, member);
    }
    // Withdraws every subscription owned by `owner`; returns how many. A null owner does nothing.
    std::size_t removeAllFor(const void* owner);

    template <class... A>
    void raise(std::string_view name, A&&... args) {
        static_assert(sizeof...(A) <= 4, "events carry at most 4 arguments");
        using Args = std::tuple<event_detail::Decayed<A>...>;
        auto listeners = snapshot(name);
        if (listeners.empty()) return;
        const Args values(std::forward<A>(args)...);
        deliver(name, typeid(Args), &values, listeners);
    }

    std::size_t listenerCount(std::string_view name) const;
    void clear();

private:
    struct Identity {
        const void* object = nullptr;
        const std::type_info* type = nullptr;  // null: no identity (a callable)
        std::string bytes;

        template <class P>
        static Identity of(const void* object, P pointer) {
            Identity id;
            id.object = object;
            id.type = &typeid(P);
            id.bytes.resize(sizeof(P));
            std::memcpy(id.bytes.data(), &pointer, sizeof(P));
            return id;
        }
        bool operator==(const Identity& o) const {
            return type && o.type && object == o.object && *type == *o.type && bytes == o.bytes;
        }
    };
    struct Entry {
        Token token = 0;
        const std::type_info* args = nullptr;
        const void* owner = nullptr;
        Identity identity;
        std::function<void(const void*)> invoke;
        bool alive = true;
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    Token addEntry(std::string_view name, const std::type_info& args, const void* owner, Identity identity,
                   std::function<void(const void*)> invoke);
    bool removeIdentity(std::string_view name, const Identity& identity);
    List snapshot(std::string_view name) const;
    void deliver(std::string_view name, const std::type_info& args, const void* values, const List& listeners);

    std::map<std::string, List, std::less<>> events_;
    Token nextToken_ = 1;
};

}  // namespace eng
