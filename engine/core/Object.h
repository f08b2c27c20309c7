#pragma once
// The base of every scene object (GameObject, Transform, Component) and `Ref<T>`, the weak handle
// that game code keeps instead of a raw pointer.
//
// Every live object owns a slot in a handle table (index + generation). A `Ref<T>` stores the slot
// and the generation it saw; once the object is destroyed the slot's generation moves on and every
// Ref to it reads as empty. Looking a Ref up is two loads and a compare: cheap enough per frame.
// Scene objects are main-thread only, and so are Refs.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Object;

enum class ObjectKind : std::uint8_t { GameObject, Transform, Component };

namespace detail {

struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// The table of live objects. Slot 0 is never used, so a zero index is the empty handle.
class Handles {
public:
    static std::vector<HandleSlot>& slots() { return slots_; }
    static Object* lookup(std::uint32_t index, std::uint32_t generation) {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const HandleSlot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    static void acquire(Object* o, std::uint32_t& index, std::uint32_t& generation);
    static void release(std::uint32_t index);
    static std::size_t liveCount();

private:
    static inline std::vector<HandleSlot> slots_{HandleSlot{}};
    static inline std::vector<std::uint32_t> free_{};
};

[[noreturn]] void throwMissingReference(const char* what);

}  // namespace detail

// Thrown when code dereferences an empty or destroyed Ref. The frame loop catches it around each
// callback and logs it, so one broken component does not stop the game.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectKind objectKind() const { return kind_; }
    // False once destroyed (immediately, or at the end of the frame for `destroy`). A destroyed
    // object is unreachable through Refs; its memory is released at the end of the frame.
    bool alive() const { return handleIndex_ != 0; }
    std::uint32_t handleIndex() const { return handleIndex_; }
    std::uint32_t handleGeneration() const { return handleGeneration_; }

protected:
    explicit Object(ObjectKind kind);
    void releaseHandle();  // the engine calls this when the object is destroyed

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;
    std::uint32_t handleIndex_ = 0;
    std::uint32_t handleGeneration_ = 0;
    ObjectKind kind_;
};

// A weak handle to a GameObject, a Transform or a Component (T may be any Component type).
// Empty when default-constructed, set from a null pointer, or when the target has been destroyed.
// Two Refs compare equal when they name the same live object, or are both empty.
template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}                       // NOLINT
    Ref(T* p) { assign(p); }                     // NOLINT: implicit, like a pointer
    Ref(T& r) { assign(&r); }                    // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Ref(const Ref<U>& o) {                       // NOLINT: Ref<Derived> -> Ref<Base>
        assign(static_cast<T*>(o.get()));
    }

    Ref& operator=(T* p) { assign(p); return *this; }
    Ref& operator=(std::nullptr_t) { reset(); return *this; }

    T* get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs a GameObject, Transform or Component type");
        Object* o = detail::Handles::lookup(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const {
        T* p = get();
        if (!p) detail::throwMissingReference(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }
    void reset() { index_ = 0; generation_ = 0; }

    friend bool operator==(const Ref& a, const Ref& b) {
        // One handle names one live object, so different handles are equal only when both are empty.
        // (b first: searches compare each element with one value, whose lookup then stays put.)
        if (a.index_ == b.index_ && a.generation_ == b.generation_) return true;
        return b.get() == nullptr && a.get() == nullptr;
    }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

    // The raw handle (for the engine's cloning and reference remapping).
    std::uint32_t handleIndex() const { return index_; }
    std::uint32_t handleGeneration() const { return generation_; }

private:
    void assign(T* p) {
        if (p && p->alive()) {
            index_ = p->handleIndex();
            generation_ = p->handleGeneration();
        } else {
            reset();
        }
    }
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// Ref<Base> to Ref<Derived> when the target is one (empty otherwise).
template <class To, class From>
Ref<To> refCast(const Ref<From>& r) {
    return Ref<To>(dynamic_cast<To*>(r.get()));
}

}  // namespace eng
