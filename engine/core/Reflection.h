/*
 * Turns a type's `describe` into tables that can be used without knowing the C++ type.
 * `typeInfoOf<T>` creates one `TypeInfo` per component type on first use and hands it to
 * `describe` through a `TypeBuilder`, which adds a `FieldInfo` or `HandlerInfo` per declaration. A
 * field pairs an accessor, which finds the member inside an object, with a `ValueType`, which
 * knows how to copy and edit the value at that address. A handler pairs a message id and argument
 * kind with a call object that unpacks a `MessageArg`. Descriptions live until the process ends,
 * so plain pointers to them stay valid.
 */
#pragma once
// Reflection: each component type declares its fields and message handlers once, in a static
// `describe` function, and that one declaration drives scene loading, cloning (instantiate) and
// message dispatch.
//
//   class zombieLv1 : public EnemyBase {
//   public:
//       float speed = 1.5f;
//       eng::Ref<eng::GameObject> target;
//       void hurt(int32_t dmg);
//       static void describe(eng::TypeBuilder<zombieLv1>& t) {
//           t.base<EnemyBase>();                       // the base's fields and handlers first
//           t.field("speed", &zombieLv1::speed).field("target", &zombieLv1::target);
//           t.handler("hurt", &zombieLv1::hurt);       // "hurt" with an int argument
//       }
//   };
//   eng::registerComponent<zombieLv1>("zombieLv1");   // scenes can now name it
//
// Field kinds: bool, int32_t, int64_t, float, double, std::string, Vec2, Vec3, Quat, Color, enums
// (`enumField` with a name table), std::vector<X>, std::map<std::string, X>, records (a struct with
// `static void describe(eng::RecordBuilder<R>&)`), Ref<GameObject>, Ref<Transform>,
// Ref<SomeComponent>, CallList and CallList1<A>.
// Handler kinds: `void f()`, `f(int32_t)`, `f(float)`, `f(std::string)`/`f(const std::string&)`/
// `f(std::string_view)`, and `f(GameObject*)`/`f(GameObject&)`/`f(Ref<GameObject>)`. A handler
// returning eng::Routine is started as a routine of the receiving component.
// A type that derives from a described type must declare its own describe (calling `t.base<B>()`);
// otherwise compilation stops with a message saying so.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Message.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

enum class ValueKind : std::uint8_t {
    Bool, Int32, Int64, Float, Double, String, Vec2, Vec3, Quat, Color,
    Enum, List, Map, Record, ObjectRef, TransformRef, ComponentRef, CallList, Asset
};
const char* valueKindName(ValueKind k);

class RecordInfo;
class CallList;

// How to handle one C++ value type without knowing it statically.
struct ValueType {
    // Decides which of the function pointers below are set; those of other kinds stay null, so
    // check the kind before calling one. `copy` is set for every kind.
    ValueKind kind = ValueKind::Bool;
    std::string name;
    bool hasRefs = false;  // it, or something inside it, is a reference (cloning remaps those)
    void (*copy)(void* dst, const void* src) = nullptr;

    // List and Map: the element type and its operations.
    const ValueType* element = nullptr;
    // The void pointers in these operations must point at a live value of exactly the described
    // C++ type, since the casts behind them are unchecked.
    std::size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, std::size_t) = nullptr;
    // Points into the vector's storage, so a later `listResize` can invalidate it. The index is
    // not checked.
    void* (*listAt)(void*, std::size_t) = nullptr;
    void (*mapClear)(void*) = nullptr;
    void* (*mapInsert)(void*, const std::string& key) = nullptr;  // the (new or existing) value
    // There is no capture in a plain function pointer, so the caller's state travels in `ctx`.
    // Values may be changed in place, but `fn` must not remove the entry being visited.
    void (*mapForEach)(void*, void* ctx, void (*fn)(void* ctx, const std::string& key, void* value)) = nullptr;

    // Record.
    const RecordInfo* record = nullptr;

    // CallList (and CallList1<A>).
    CallList* (*asCallList)(void*) = nullptr;

    // Enum.
    std::vector<std::pair<std::string, std::int64_t>> enumValues;
    // Enum values travel as int64 whatever the underlying type, so loading code needs no knowledge
    // of the enum.
    std::int64_t (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, std::int64_t) = nullptr;

    // References (ObjectRef, TransformRef, ComponentRef).
    Object* (*refGet)(const void*) = nullptr;
    void (*refSet)(void*, Object*) = nullptr;  // the object must be of the referenced type
    // Lets a caller check a component before `refSet`, which casts without checking. Set for
    // ComponentRef and null for the two other reference kinds.
    bool (*acceptsComponent)(const Component*) = nullptr;

    // Asset (a settings asset named by its path, engine/data/SettingsAsset.h): scene data gives the
    // path (or null); `assetAssign` loads it (false with `error` when it cannot be had).
    bool (*assetAssign)(void*, const std::string& path, std::string& error) = nullptr;
};

// Hides the owner and member types behind one virtual call, so fields of different classes fit in
// one vector.
struct FieldAccess {
    virtual ~FieldAccess() = default;
    // `owner` is the Component* (for component fields) or the record's address (for record fields).
    virtual void* get(void* owner) const = 0;
};

struct FieldInfo {
    std::string name;
    // Not owned here. It points to the shared description from `valueTypeOf` or, for an enum
    // field, to one owned by the `TypeInfo` or `RecordInfo` that declared it.
    const ValueType* type = nullptr;
    std::shared_ptr<const FieldAccess> access;

    void* address(void* owner) const { return access->get(owner); }
    // Converts to `Component*` before erasing the type, because the accessor casts the void
    // pointer back to exactly that. Passing a derived pointer as void* to the other overload would
    // break if `Component` is not at offset zero.
    void* address(Component& c) const { return access->get(static_cast<void*>(&c)); }
};

class RecordInfo {
public:
    std::string name;
    std::vector<FieldInfo> fields;
    // Keeps the enum descriptions of this record's fields alive, as `fields` holds plain pointers
    // to them.
    std::vector<std::unique_ptr<ValueType>> ownedTypes;
    const FieldInfo* field(std::string_view n) const;
    void addField(FieldInfo f);
};

// The type-erased form of a handler: `invoke` casts the component to the declaring type and picks
// the member of the argument that fits the parameter.
struct HandlerCall {
    virtual ~HandlerCall() = default;
    virtual void invoke(Component& c, const MessageArg& a) const = 0;
};

struct HandlerInfo {
    std::string name;
    // The interned form of `name`. Dispatch compares this number and not the text.
    std::uint32_t messageId = 0;
    ArgKind kind = ArgKind::None;
    std::shared_ptr<const HandlerCall> call;
};

// The description of one component type. It is filled while `describe` runs; afterwards
// `TypeRegistry::add` changes just the registered flag and the name. The vectors should not grow
// later, since `field` and `findHandler` return pointers into them.
class TypeInfo {
public:
    explicit TypeInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* field(std::string_view name) const;
    const std::vector<HandlerInfo>& handlers() const { return handlers_; }
    const HandlerInfo* findHandler(std::uint32_t messageId, ArgKind kind) const {
        // At most one entry can match, because `addHandler` replaces an entry with the same id and
        // kind.
        for (const HandlerInfo& h : handlers_)
            if (h.messageId == messageId && h.kind == kind) return &h;
        return nullptr;
    }
    const HandlerInfo* findHandler(std::string_view name, ArgKind kind) const;
    bool hasHandlerNamed(std::string_view name) const;
    // Is `base` this type or one it declared with `t.base<B>()` (directly or further up)?
    bool derivesFrom(const TypeInfo& base) const;

    bool overridesUpdate() const { return updates_[0]; }
    bool overridesFixedUpdate() const { return updates_[1]; }
    bool overridesLateUpdate() const { return updates_[2]; }
    // Does the type override contact or trigger callback `n` (0..5: collision enter, stay, exit,
    // trigger enter, stay, exit)? The physics step calls only those that do.
    bool overridesContactCallback(int n) const { return (contacts_ >> n) & 1u; }
    // False for a type that is abstract or has no default constructor. Such a type can still be
    // described and serve as a base.
    bool creatable() const { return factory_ != nullptr; }
    // Returns a new heap object, or null when the type is not creatable.
    Component* create() const { return factory_ ? factory_() : nullptr; }
    // Asks the C++ class hierarchy through `dynamic_cast`, while `derivesFrom` follows the
    // declared `t.base<B>()` links.
    bool isInstance(const Component& c) const { return isInstance_(&c); }
    bool registered() const { return registered_; }

    // Builder use.
    void addField(FieldInfo f);
    void addHandler(HandlerInfo h);
    void inherit(const TypeInfo& base);
    // Enum descriptions are built per field and have no static home, so the type that declares the
    // field keeps them.
    void own(std::unique_ptr<ValueType> t) { owned_.push_back(std::move(t)); }

    Component* (*factory_)() = nullptr;
    bool (*isInstance_)(const Component*) = nullptr;
    bool updates_[3] = {false, false, false};
    std::uint8_t contacts_ = 0x3f;  // every callback, unless the type says otherwise

private:
    // Gives `TypeRegistry::add` access to `registered_` and `name_`.
    friend class TypeRegistry;
    std::string name_;
    bool registered_ = false;
    std::vector<FieldInfo> fields_;
    std::vector<HandlerInfo> handlers_;
    // Direct bases only; `derivesFrom` recurses through them to reach the rest.
    std::vector<const TypeInfo*> bases_;
    std::vector<std::unique_ptr<ValueType>> owned_;
};

// Names -> component types, for scenes and `addComponent(name)`.
class TypeRegistry {
public:
    // Registering the same type under the same name again does nothing; a name already taken by
    // another type is refused (logged). A type may have several names; the first is its name.
    static bool add(std::string name, const TypeInfo& type);
    static const TypeInfo* find(std::string_view name);
    static std::vector<std::string> names();
};

template <class T>
bool registerComponent(std::string name) {
    // `typeInfoOf<T>` runs first, so registering a type also builds its description, and those of
    // its declared bases, if they do not exist yet.
    return TypeRegistry::add(std::move(name), typeInfoOf<T>());
}

// Declared ahead because the concepts below name the builders before they are defined.
template <class T> class TypeBuilder;
template <class R> class RecordBuilder;

namespace detail {

std::string demangle(const char* mangled);
void reportNullObjectArgument(const Component& c, const char* handler);

template <class X> struct IsVector : std::false_type {};
template <class X, class A> struct IsVector<std::vector<X, A>> : std::true_type { using Elem = X; };
template <class X> struct IsStringMap : std::false_type {};
template <class X, class C, class A> struct IsStringMap<std::map<std::string, X, C, A>> : std::true_type { using Elem = X; };
template <class X> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };

// Holds when `X::describe` can be called with a `RecordBuilder<X>`, which marks a struct as a
// record.
template <class X>
concept DescribedRecord = requires(RecordBuilder<X>& b) { X::describe(b); };

// Uses the type's own assignment, so strings, vectors and maps are copied in depth. The
// destination must already be a constructed X.
template <class X>
void copyValue(void* d, const void* s) { *static_cast<X*>(d) = *static_cast<const X*>(s); }

// False for every X, but dependent on it, so a `static_assert` using it fires just when its branch
// is instantiated and not when the template is parsed.
template <class X> struct Dependent : std::false_type {};

// Declared first because `fillValueType` calls it for element types, which can nest: a vector of
// vectors of int32 is named "list of list of int32".
template <class X>
const ValueType* valueTypeOf();

template <class X>
void fillValueType(ValueType& v) {
    v.copy = &copyValue<X>;
    if constexpr (std::is_same_v<X, bool>) { v.kind = ValueKind::Bool; v.name = "bool"; }
    else if constexpr (std::is_same_v<X, std::int32_t>) { v.kind = ValueKind::Int32; v.name = "int32"; }
    else if constexpr (std::is_same_v<X, std::int64_t>) { v.kind = ValueKind::Int64; v.name = "int64"; }
    else if constexpr (std::is_same_v<X, float>) { v.kind = ValueKind::Float; v.name = "float"; }
    else if constexpr (std::is_same_v<X, double>) { v.kind = ValueKind::Double; v.name = "double"; }
    else if constexpr (std::is_same_v<X, std::string>) { v.kind = ValueKind::String; v.name = "string"; }
    else if constexpr (std::is_same_v<X, Vec2>) { v.kind = ValueKind::Vec2; v.name = "Vec2"; }
    else if constexpr (std::is_same_v<X, Vec3>) { v.kind = ValueKind::Vec3; v.name = "Vec3"; }
    else if constexpr (std::is_same_v<X, Quat>) { v.kind = ValueKind::Quat; v.name = "Quat"; }
    else if constexpr (std::is_same_v<X, Color>) { v.kind = ValueKind::Color; v.name = "Color"; }
    else if constexpr (IsRef<X>::value) {
        using T = typename IsRef<X>::Target;
        v.hasRefs = true;
        v.refGet = [](const void* p) -> Object* { return static_cast<const X*>(p)->get(); };
        // A null object empties the reference. Otherwise the cast is unchecked, so the caller has
        // to confirm the kind, and for components call `acceptsComponent`.
        v.refSet = [](void* p, Object* o) { *static_cast<X*>(p) = o ? static_cast<T*>(o) : nullptr; };
        if constexpr (std::is_same_v<T, GameObject>) {
            v.kind = ValueKind::ObjectRef; v.name = "Ref<GameObject>";
        } else if constexpr (std::is_same_v<T, Transform>) {
            v.kind = ValueKind::TransformRef; v.name = "Ref<Transform>";
        } else if constexpr (std::is_base_of_v<Component, T>) {
            v.kind = ValueKind::ComponentRef;
            v.name = "Ref<" + demangle(typeid(T).name()) + ">";
            v.acceptsComponent = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        } else {
            static_assert(Dependent<X>::value, "a reference field must be Ref<GameObject>, Ref<Transform> or Ref<SomeComponent>");
        }
    } else if constexpr (IsVector<X>::value) {
        using E = typename IsVector<X>::Elem;
        // `std::vector<bool>` packs its elements into bits, so `listAt` could not return an
        // address for one.
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> fields are not supported; use std::vector<int32_t>");
        v.kind = ValueKind::List;
        v.element = valueTypeOf<E>();
        v.name = "list of " + v.element->name;
        // A container needs remapping when its elements do, so a list of references reports true
        // and a list of floats false.
        v.hasRefs = v.element->hasRefs;
        v.listSize = [](const void* p) { return static_cast<const X*>(p)->size(); };
        v.listResize = [](void* p, std::size_t n) { static_cast<X*>(p)->resize(n); };
        v.listAt = [](void* p, std::size_t i) -> void* { return &(*static_cast<X*>(p))[i]; };
    } else if constexpr (IsStringMap<X>::value) {
        using E = typename IsStringMap<X>::Elem;
        v.kind = ValueKind::Map;
        v.element = valueTypeOf<E>();
        v.name = "map of " + v.element->name;
        v.hasRefs = v.element->hasRefs;
        v.mapClear = [](void* p) { static_cast<X*>(p)->clear(); };
        // `operator[]` creates a default value for a new key and returns the existing one
        // otherwise, so inserting a key twice leaves one entry.
        v.mapInsert = [](void* p, const std::string& k) -> void* { return &(*static_cast<X*>(p))[k]; };
        v.mapForEach = [](void* p, void* ctx, void (*fn)(void*, const std::string&, void*)) {
            for (auto& [k, val] : *static_cast<X*>(p)) fn(ctx, k, &val);
        };
    } else if constexpr (requires { X::kSettingsAsset; }) {
        // Chosen by the presence of `kSettingsAsset`, so the asset handle type needs no include
        // here. Loading is left to the type's own `assign`.
        v.kind = ValueKind::Asset;
        v.name = "settings asset " + demangle(typeid(typename X::value_type).name());
        v.assetAssign = [](void* p, const std::string& path, std::string& error) {
            return X::assign(*static_cast<X*>(p), path, error);
        };
    } else if constexpr (std::is_base_of_v<CallList, X>) {
        v.kind = ValueKind::CallList; v.name = "call list"; v.hasRefs = true;
        // Casts to X first and then lets the compiler convert to `CallList*`, which adjusts the
        // address if the base is not at the start of X.
        v.asCallList = [](void* p) -> CallList* { return static_cast<X*>(p); };
    } else if constexpr (DescribedRecord<X>) {
        v.kind = ValueKind::Record;
        // Kind, name and `hasRefs` are set before `describe` runs. A record holding a list of
        // itself reads them from this unfinished description while its own fields are being added.
        v.name = demangle(typeid(X).name());
        v.hasRefs = true;  // walked field by field when cloning
        auto* rec = new RecordInfo();  // lives as long as the process, like the type itself
        rec->name = v.name;
        v.record = rec;
        RecordBuilder<X> b(*rec);
        X::describe(b);
    } else if constexpr (std::is_enum_v<X>) {
        static_assert(Dependent<X>::value, "declare enum fields with enumField(name, &T::member, {{\"Name\", E::Name}, ...})");
    } else {
        static_assert(Dependent<X>::value, "unsupported field type (see engine/core/Reflection.h for the kinds)");
    }
}

template <class X>
const ValueType* valueTypeOf() {
    static ValueType* vt = nullptr;  // never freed: types live as long as the process
    if (!vt) {
        // The pointer is stored before filling. For a record with a vector of itself, the inner
        // call finds `vt` set and returns it; filling first would recurse without end.
        vt = new ValueType();
        fillValueType<X>(*vt);
    }
    return vt;
}

template <class E>
std::unique_ptr<ValueType> makeEnumType(std::initializer_list<std::pair<const char*, E>> values) {
    // Built anew for each enum field, because the name table is given at the field, and two fields
    // of the same enum may list different names.
    auto v = std::make_unique<ValueType>();
    v->kind = ValueKind::Enum;
    v->name = demangle(typeid(E).name());
    v->copy = &copyValue<E>;
    for (auto& [n, e] : values) v->enumValues.emplace_back(n, static_cast<std::int64_t>(e));
    v->enumGet = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const E*>(p)); };
    // Stores the number without checking that it is in the name table.
    v->enumSet = [](void* p, std::int64_t x) { *static_cast<E*>(p) = static_cast<E>(x); };
    return v;
}

template <class Owner, class C, class X, bool IsComponent>
struct MemberAccess final : FieldAccess {
    explicit MemberAccess(X C::*m) : member(m) {}
    X C::*member;
    void* get(void* owner) const override {
        // For components the void pointer is a `Component*`, so it is cast back to that and then
        // down to Owner. For records it is the record's own address.
        if constexpr (IsComponent)
            return &(static_cast<Owner*>(static_cast<Component*>(owner))->*member);
        else
            return &(static_cast<Owner*>(owner)->*member);
    }
};

// Message argument -> handler parameter.
template <class P>
constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<P>;
    // const and references are stripped first, so `const std::string&` counts as text. float and
    // double share one kind, so a type cannot keep one "hurt" handler for each.
    if constexpr (std::is_same_v<D, std::int32_t>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_same_v<D, GameObject*> || std::is_same_v<D, GameObject> ||
                       std::is_same_v<D, Ref<GameObject>> || std::is_same_v<D, const GameObject*>)
        return ArgKind::Object;
    else
        static_assert(Dependent<P>::value, "a handler takes nothing, int32_t, float, text or a GameObject");
}

template <class Self, class Call>
void finishHandler(Self& self, Call&& call) {
    using R = decltype(call());
    if constexpr (std::is_void_v<R>) {
        call();
    } else if constexpr (std::is_same_v<R, Routine>) {
        // A handler that returns a `Routine` has only created it at this point; handing it to the
        // receiver is what gets it run. Any other result is discarded below.
        self.startRoutine(call());
    } else {
        (void)call();
    }
}

template <class T, class Fn>
struct HandlerCallImpl;

// Exists so that the parameter type can be named when the pack is empty; the specialisation strips
// const and references from a single parameter.
template <class... A> struct FirstArg { using type = void; };
template <class A0> struct FirstArg<A0> { using type = std::remove_cvref_t<A0>; };

template <class T, class R, class C, class... A>
struct HandlerCallBase : HandlerCall {
    static_assert(sizeof...(A) <= 1, "a handler takes at most one argument");

    template <class Fn>
    static void run(Component& c, Fn fn, const MessageArg& a) {
        // Unchecked cast: the component must be a T, which holds when the handler was found
        // through the component's own type or one derived from T.
        T& self = static_cast<T&>(c);
        if constexpr (sizeof...(A) == 0) {
            finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(); });
        } else {
            using P = typename FirstArg<A...>::type;
            if constexpr (std::is_same_v<P, std::int32_t>) {
                finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(a.i); });
            } else if constexpr (std::is_same_v<P, float> || std::is_same_v<P, double>) {
                // A double parameter receives the stored float widened again, so digits beyond
                // float precision are gone.
                finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(a.f); });
            } else if constexpr (std::is_same_v<P, std::string>) {
                // The argument holds just a view, so a string is built that lasts until the call
                // returns.
                std::string s(a.s);
                finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(s); });
            } else if constexpr (std::is_same_v<P, std::string_view>) {
                finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(a.s); });
            } else if constexpr (std::is_same_v<P, GameObject>) {
                // A reference cannot be null, so a missing object is logged and the handler
                // skipped. Handlers taking a pointer or a `Ref` are called anyway and have to test
                // for it.
                if (!a.obj) {
                    reportNullObjectArgument(c, "GameObject&");
                    return;
                }
                finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(*a.obj); });
            } else if constexpr (std::is_same_v<P, Ref<GameObject>>) {
                // Becomes an empty `Ref` when the object is null or already destroyed.
                Ref<GameObject> r(a.obj);
                finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(r); });
            } else {
                finishHandler(self, [&]() -> decltype(auto) { return (self.*fn)(a.obj); });
            }
        }
    }
};

template <class T, class R, class C, class... A>
struct HandlerCallImpl<T, R (C::*)(A...)> final : HandlerCallBase<T, R, C, A...> {
    explicit HandlerCallImpl(R (C::*f)(A...)) : fn(f) {}
    R (C::*fn)(A...);
    void invoke(Component& c, const MessageArg& a) const override { HandlerCallBase<T, R, C, A...>::run(c, fn, a); }
};

// A const method has a different pointer type, so it needs its own specialisation; the call itself
// goes through the same `run`.
template <class T, class R, class C, class... A>
struct HandlerCallImpl<T, R (C::*)(A...) const> final : HandlerCallBase<T, R, C, A...> {
    explicit HandlerCallImpl(R (C::*f)(A...) const) : fn(f) {}
    R (C::*fn)(A...) const;
    void invoke(Component& c, const MessageArg& a) const override { HandlerCallBase<T, R, C, A...>::run(c, fn, a); }
};

template <class... A>
constexpr ArgKind handlerKind() {
    if constexpr (sizeof...(A) == 0) return ArgKind::None;
    else return argKindOf<A...>();
}

// `TypeBuilder<T>` does not convert to `TypeBuilder<Base>`, so a `describe` that was merely
// inherited fails this test, while `HasSomeDescribe` still finds it by name. `typeInfoOf` uses the
// pair to detect a forgotten `describe`.
template <class T>
concept HasOwnDescribe = requires(TypeBuilder<T>& b) { T::describe(b); };
template <class T>
concept HasSomeDescribe = requires { &T::describe; };

// The type of `&T::update` names the class that declares the method. If neither T nor a base below
// `Component` redeclares it, that class is `Component`; an override in an intermediate base counts
// as an override for T too.
template <class T>
constexpr bool overridesUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
template <class T>
constexpr bool overridesFixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
template <class T>
constexpr bool overridesLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
// Bit n: the type overrides the n-th contact or trigger callback (collision enter, stay, exit,
// trigger enter, stay, exit).
template <class T>
constexpr std::uint8_t contactCallbacks =
    (std::is_same_v<decltype(&T::onCollisionEnter2D), void (Component::*)(const Collision2D&)> ? 0 : 1) |
    (std::is_same_v<decltype(&T::onCollisionStay2D), void (Component::*)(const Collision2D&)> ? 0 : 2) |
    (std::is_same_v<decltype(&T::onCollisionExit2D), void (Component::*)(const Collision2D&)> ? 0 : 4) |
    (std::is_same_v<decltype(&T::onTriggerEnter2D), void (Component::*)(Collider2D&)> ? 0 : 8) |
    (std::is_same_v<decltype(&T::onTriggerStay2D), void (Component::*)(Collider2D&)> ? 0 : 16) |
    (std::is_same_v<decltype(&T::onTriggerExit2D), void (Component::*)(Collider2D&)> ? 0 : 32);

}  // namespace detail

// Shared by TypeBuilder and RecordBuilder: field declarations.
template <class Owner, bool IsComponent, class Self>
class FieldBuilder {
public:
    // C is the class that declares the member and may be a base of Owner, so a type can expose
    // inherited members under its own description.
    template <class X, class C>
    Self& field(std::string name, X C::*member) {
        static_assert(std::is_base_of_v<C, Owner>, "the field must be a member of this type or of a base");
        static_assert(!std::is_function_v<X>, "field() takes a data member; use handler() for methods");
        sink(FieldInfo{std::move(name), detail::valueTypeOf<X>(),
                       std::make_shared<detail::MemberAccess<Owner, C, X, IsComponent>>(member)});
        // Returns the concrete builder, so `handler` can follow `field` in one chain.
        return static_cast<Self&>(*this);
    }

    template <class E, class C>
    Self& enumField(std::string name, E C::*member, std::initializer_list<std::pair<const char*, E>> values) {
        static_assert(std::is_enum_v<E>, "enumField() takes an enum member");
        static_assert(std::is_base_of_v<C, Owner>, "the field must be a member of this type or of a base");
        auto type = detail::makeEnumType<E>(values);
        // Taken before `keep` moves the pointer away. The description stays at the same address
        // under its new owner.
        const ValueType* t = type.get();
        keep(std::move(type));
        sink(FieldInfo{std::move(name), t, std::make_shared<detail::MemberAccess<Owner, C, E, IsComponent>>(member)});
        return static_cast<Self&>(*this);
    }

protected:
    // Adds the finished field to the description being built; `keep` hands over a value type that
    // the field points to.
    virtual void sink(FieldInfo f) = 0;
    virtual void keep(std::unique_ptr<ValueType> t) = 0;
    // Protected and not virtual: builders are short-lived locals and cannot be deleted through
    // this base.
    ~FieldBuilder() = default;
};

template <class T>
class TypeBuilder : public FieldBuilder<T, true, TypeBuilder<T>> {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Inherit the fields and handlers that B declared (call first).
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "base<B>() needs a base class of T");
        static_assert(std::is_base_of_v<Component, B>, "base<B>() needs a Component type");
        // Builds B's description first if needed. Later entries replace earlier ones, so calling
        // `base` after the type's own declarations would let the base's versions win.
        info_.inherit(typeInfoOf<B>());
        return *this;
    }

    template <class F>
    TypeBuilder& handler(std::string name, F fn) {
        static_assert(std::is_member_function_pointer_v<F>, "handler() takes a member function");
        HandlerInfo h;
        // Must come before the name is moved on the next line. Interning makes the name known to
        // later sends, which look it up without adding it.
        h.messageId = detail::internMessage(name);
        h.name = std::move(name);
        // The argument kind is deduced from the method's signature: `void hurt(int32_t)` gives
        // Int, and a method without parameters gives None.
        h.kind = kindOf(fn);
        h.call = std::make_shared<detail::HandlerCallImpl<T, F>>(fn);
        info_.addHandler(std::move(h));
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    template <class R, class C, class... A>
    static constexpr ArgKind kindOf(R (C::*)(A...)) {
        static_assert(std::is_base_of_v<C, T>, "the handler must be a method of this type or of a base");
        return detail::handlerKind<A...>();
    }
    template <class R, class C, class... A>
    static constexpr ArgKind kindOf(R (C::*)(A...) const) {
        static_assert(std::is_base_of_v<C, T>, "the handler must be a method of this type or of a base");
        return detail::handlerKind<A...>();
    }
    void sink(FieldInfo f) override { info_.addField(std::move(f)); }
    void keep(std::unique_ptr<ValueType> t) override { info_.own(std::move(t)); }
    TypeInfo& info_;
};

template <class R>
class RecordBuilder : public FieldBuilder<R, false, RecordBuilder<R>> {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}

private:
    void sink(FieldInfo f) override { info_.addField(std::move(f)); }
    void keep(std::unique_ptr<ValueType> t) override { info_.ownedTypes.push_back(std::move(t)); }
    RecordInfo& info_;
};

template <class T>
const TypeInfo& typeInfoOf() {
    static_assert(std::is_base_of_v<Component, T>, "typeInfoOf<T> needs a Component type");
    static TypeInfo* info = nullptr;  // never freed: types live as long as the process
    if (info) return *info;
    info = new TypeInfo(detail::demangle(typeid(T).name()));
    // Leaves `factory_` null for types that cannot be default-constructed, since `new T()` would
    // not compile for them.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->factory_ = []() -> Component* { return new T(); };
    info->isInstance_ = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    // Computed from T itself and not copied by `inherit`, so the flags are right even when a
    // base's `describe` is not called.
    info->updates_[0] = detail::overridesUpdate<T>;
    info->updates_[1] = detail::overridesFixedUpdate<T>;
    info->updates_[2] = detail::overridesLateUpdate<T>;
    // Each overridden callback adds its bit: a type with just collision exit (4) and trigger enter
    // (8) gets 12, so `overridesContactCallback` is true for 2 and 3.
    info->contacts_ = detail::contactCallbacks<T>;
    if constexpr (detail::HasOwnDescribe<T>) {
        // `info` is already set here, so a `describe` that asks for its own type gets this partly
        // filled description and does not recurse.
        TypeBuilder<T> b(*info);
        T::describe(b);
    } else {
        // Reached by a type with no `describe` at all, which gets a valid description without
        // fields or handlers, or by one that merely inherits it, which stops compilation.
        static_assert(!detail::HasSomeDescribe<T>,
                      "this component inherits describe() from its base: declare "
                      "`static void describe(eng::TypeBuilder<ThisType>& t) { t.base<Base>(); }`");
    }
    return *info;
}

}  // namespace eng
