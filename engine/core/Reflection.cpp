/*
 * Implements the run-time side of reflection: searching a type's fields, handlers and bases,
 * merging a base's description into a derived one, and the registry of component names. Adding an
 * entry that already exists replaces it in place, which is how a subclass overrides what `inherit`
 * copied in before. The registry is one process-wide table that `add` fills and `find` reads.
 */
#include "engine/core/Reflection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/base/Log.h"

namespace eng {

const char* valueKindName(ValueKind k) {
    switch (k) {
        case ValueKind::Bool: return "bool";
        case ValueKind::Int32: return "int32";
        case ValueKind::Int64: return "int64";
        case ValueKind::Float: return "float";
        case ValueKind::Double: return "double";
        case ValueKind::String: return "string";
        case ValueKind::Vec2: return "Vec2";
        case ValueKind::Vec3: return "Vec3";
        case ValueKind::Quat: return "Quat";
        case ValueKind::Color: return "Color";
        case ValueKind::Enum: return "enum";
        case ValueKind::List: return "list";
        case ValueKind::Map: return "map";
        case ValueKind::Record: return "record";
        case ValueKind::ObjectRef: return "object reference";
        case ValueKind::TransformRef: return "transform reference";
        case ValueKind::ComponentRef: return "component reference";
        case ValueKind::CallList: return "call list";
        case ValueKind::Asset: return "settings asset";
    }
    // Reached for a value that matches no enumerator, such as one cast from an integer.
    return "?";
}

const FieldInfo* RecordInfo::field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

void RecordInfo::addField(FieldInfo f) {
    for (FieldInfo& e : fields)
        if (e.name == f.name) {
            // Replacing in place keeps the field's position and keeps names unique, so `field` can
            // stop at the first match.
            e = std::move(f);
            return;
        }
    fields.push_back(std::move(f));
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const FieldInfo& f : fields_)
        if (f.name == n) return &f;
    return nullptr;
}

const HandlerInfo* TypeInfo::findHandler(std::string_view name, ArgKind kind) const {
    // An id of 0 means no handler has this name, so the scan is skipped.
    std::uint32_t id = detail::findMessage(name);
    return id ? findHandler(id, kind) : nullptr;
}

bool TypeInfo::hasHandlerNamed(std::string_view name) const {
    // Ignores the argument kind: "hurt" is found even if its one handler takes text and the caller
    // has an int.
    for (const HandlerInfo& h : handlers_)
        if (h.name == name) return true;
    return false;
}

bool TypeInfo::derivesFrom(const TypeInfo& base) const {
    // A type counts as deriving from itself. Descriptions are compared by address, which works
    // because `typeInfoOf` makes one per type.
    if (&base == this) return true;
    for (const TypeInfo* b : bases_)
        if (b->derivesFrom(base)) return true;
    return false;
}

void TypeInfo::addField(FieldInfo f) {
    for (FieldInfo& e : fields_)
        if (e.name == f.name) {
            e = std::move(f);  // a subclass redeclares the base's field
            return;
        }
    fields_.push_back(std::move(f));
}

void TypeInfo::addHandler(HandlerInfo h) {
    for (HandlerInfo& e : handlers_)
        if (e.messageId == h.messageId && e.kind == h.kind) {
            e = std::move(h);  // a subclass overrides the base's handler
            return;
        }
    handlers_.push_back(std::move(h));
}

void TypeInfo::inherit(const TypeInfo& base) {
    bases_.push_back(&base);
    // Entries are copied, so replacing one in the derived type leaves the base unchanged. The
    // copies share the accessor and call objects.
    for (const FieldInfo& f : base.fields_) addField(f);
    for (const HandlerInfo& h : base.handlers_) addHandler(h);
}

namespace {
// Looked up by a view of the name, without making a string of it (a scene load asks once per
// component and reference).
struct NameHash {
    using is_transparent = void;
    // A string and a view of the same characters hash alike, so a view finds a key stored as a
    // string.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct Registry {
    std::unordered_map<std::string, const TypeInfo*, NameHash, std::equal_to<>> byName;
    std::vector<std::string> order;
};
Registry& registry() {
    // Built on first use, so registration can run during static initialisation, and never deleted,
    // so lookups still work during exit.
    static Registry* r = new Registry();
    return *r;
}
}  // namespace

bool TypeRegistry::add(std::string name, const TypeInfo& type) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    if (it != r.byName.end()) {
        if (it->second == &type) return true;
        Log::error("TypeRegistry: the component name \"" + name + "\" is already taken by " + it->second->name());
        return false;
    }
    // `typeInfoOf` created the object as non-const, so writing through the cast is allowed. The
    // first registered name replaces the demangled C++ name; later names leave it alone.
    TypeInfo& t = const_cast<TypeInfo&>(type);
    if (!t.registered_) {
        t.registered_ = true;
        t.name_ = name;
    }
    // The map copies the name first, because the next line moves it away.
    r.byName.emplace(name, &type);
    r.order.push_back(std::move(name));
    return true;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() { return registry().order; }

namespace detail {

std::string demangle(const char* mangled) {
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails the mangled name is kept. The buffer comes from malloc and is freed
    // here; freeing null does nothing.
    std::string s = (status == 0 && out) ? out : mangled;
    std::free(out);
    const std::string anon = "(anonymous namespace)::";
    // Repeats because a nested name can hold the marker several times: `(anonymous
    // namespace)::Foo` becomes `Foo`.
    for (std::size_t at; (at = s.find(anon)) != std::string::npos;) s.erase(at, anon.size());
    return s;
}

void reportNullObjectArgument(const Component& c, const char* handler) {
    Log::error("A " + c.typeName() + " handler taking " + handler + " was sent a missing object; not called");
}

}  // namespace detail
}  // namespace eng
