#pragma once
// GameObject: a named node of a scene with a tag, a layer, an active flag, a Transform and
// components. Objects are owned by the engine; code keeps `Ref<GameObject>` across frames and raw
// pointers only for the duration of a call.
//
// Activation: `activeSelf()` is the object's own flag; `activeInHierarchy()` is true when it and all
// its parents are active and it belongs to a loaded scene (or the persistent set). Objects being
// built for a scene load are neither, until the load activates them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace eng {

class TypeInfo;
struct SceneData;

template <class T>
const TypeInfo& typeInfoOf();

class GameObject : public Object {
public:
    ~GameObject() override;

    // A new active root object in the active scene (or under `parent`, keeping local placement).
    static GameObject& create(std::string name = "GameObject");
    static GameObject& create(std::string name, Transform* parent);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag), ++tagChanges_; }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // Bumped by every setTag on any object, so a cache sorted by tag knows when to look again.
    static std::uint64_t tagChangeCount() { return tagChanges_; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31; other values are refused (logged)

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs awake/onEnable (activating) or onDisable and routine stops (deactivating) for the
    // object and every descendant whose state changes, synchronously, parents first.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // The scene's name, or "DontDestroyOnLoad" for the persistent set ("" while detached).
    const std::string& sceneName() const;
    bool isPersistent() const;
    bool destroyQueued() const { return destroyQueued_; }

    // Components, in the order they were added.
    const std::vector<Component*>& components() const { return components_; }
    // The contact and trigger callbacks (bit n as in TypeInfo::overridesContactCallback) that some
    // component here overrides: the physics step looks here before walking the components.
    std::uint8_t contactCallbacks() const { return contactCallbacks_; }
    template <class T> T* addComponent();
    // By registered type name; null (logged) when the name is unknown.
    Component* addComponent(std::string_view typeName);
    Component* addComponent(const TypeInfo& type);
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    // Itself first, then descendants depth first; inactive objects only with includeInactive.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // Itself, then its parents.
    template <class T> T* getComponentInParent() const;

    bool sendMessage(std::string_view name, const MessageArg& arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) {
        return eng::sendMessage(*this, name, arg, options);
    }

    // Global lookup: active objects only, across the loaded scenes then the persistent set, in
    // hierarchy order (roots in order, depth first). A name with '/' is a path: "A/B" finds an active
    // object named A anywhere and then its active child B; "/A/B" starts at a root named A.
    static GameObject* find(std::string_view name);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);  // a snapshot
    static GameObject* findWithTag(std::string_view tag);

    // Engine use.
    void forEachInSubtree(const std::function<void(GameObject&)>& fn, bool includeInactive = true);

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend struct EngineAccess;
    explicit GameObject(std::string name);

    std::string name_;
    std::string tag_ = "Untagged";
    inline static std::uint64_t tagChanges_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool destroying_ = false;
    std::uint8_t contactCallbacks_ = 0;
    SceneData* scene_ = nullptr;
    std::int32_t rootSlot_ = -1;  // its slot in the scene's root list, while a root
    Transform transform_;
    std::vector<Component*> components_;
};

// ---- object lifetime ----

// Deep copy of `original` and its subtree, with every component's declared field values (see
// Reflection.h); references inside the copied subtree point to the copy, others stay. The copy is
// named "<name>(Clone)", keeps the original's own active flag and becomes a root of the active
// scene (or a child of `parent`). Its awake/onEnable run inside this call when it is active.
GameObject* instantiate(GameObject& original);
GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation);
GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent);
// Under `parent`; worldPositionStays=false keeps the original's local placement under the parent.
GameObject* instantiate(GameObject& original, Transform* parent, bool worldPositionStays = false);
inline GameObject* instantiate(GameObject* original) { return original ? instantiate(*original) : nullptr; }
inline GameObject* instantiate(GameObject* original, const Vec3& p, const Quat& r) {
    return original ? instantiate(*original, p, r) : nullptr;
}
inline GameObject* instantiate(const Ref<GameObject>& original) { return instantiate(original.get()); }
inline GameObject* instantiate(const Ref<GameObject>& original, const Vec3& p, const Quat& r) {
    return instantiate(original.get(), p, r);
}
// Instantiating a component copies its object and returns the copy's matching component.
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* instantiate(T& original);
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* instantiate(T& original, const Vec3& position, const Quat& rotation);

// At the end of the frame (or once `delaySeconds` of scaled time have passed, checked at the end
// of each frame). Until then the object is usable, found, counted and messaged. Destruction runs
// onDisable for the subtree, then onDestroy, parents before children, and stops routines.
void destroy(GameObject* object, float delaySeconds = 0);
inline void destroy(GameObject& object, float delaySeconds = 0) { destroy(&object, delaySeconds); }
inline void destroy(const Ref<GameObject>& object, float delaySeconds = 0) { destroy(object.get(), delaySeconds); }
void destroy(Component* component, float delaySeconds = 0);
inline void destroy(Component& component, float delaySeconds = 0) { destroy(&component, delaySeconds); }
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
inline void destroy(const Ref<T>& component, float delaySeconds = 0) { destroy(static_cast<Component*>(component.get()), delaySeconds); }
// At once: callbacks run, Refs read empty, the object leaves every list. Memory is released at the
// end of the frame, so calling this from a callback of the object itself or while the engine
// iterates a list is safe.
void destroyImmediate(GameObject* object);
inline void destroyImmediate(GameObject& object) { destroyImmediate(&object); }
void destroyImmediate(Component* component);
// Moves the object's root into the persistent set, which survives scene loads.
void dontDestroyOnLoad(GameObject* object);
inline void dontDestroyOnLoad(GameObject& object) { dontDestroyOnLoad(&object); }

// Components of type T on active objects (enabled or not), in hierarchy order.
template <class T> T* findObjectOfType();
template <class T> std::vector<T*> findObjectsOfType();

namespace detail {
// Visits the components of every active object in hierarchy order; stop by returning false.
void forEachActiveComponent(const std::function<bool(Component&)>& fn);
GameObject* cloneObject(GameObject& original, Transform* parent, bool keepWorld, const Vec3* pos, const Quat* rot);
}  // namespace detail

// ---- template definitions ----

template <class T>
T* GameObject::addComponent() {
    static_assert(std::is_base_of_v<Component, T>, "addComponent<T> needs a Component type");
    return static_cast<T*>(addComponent(typeInfoOf<T>()));
}

template <class T>
T* GameObject::getComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
        return const_cast<Transform*>(&transform_);
    } else {
        for (Component* c : components_)
            if (c->alive())
                if (T* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* child : transform_.children()) {
        if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        if (!includeInactive && !g.activeInHierarchy()) return;
        for (Component* c : g.components_)
            if (c->alive())
                if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        for (Transform* child : g.transform_.children()) walk(child->gameObject());
    };
    walk(*this);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <class T> T* Component::getComponent() const { return owner_->getComponent<T>(); }
template <class T> std::vector<T*> Component::getComponents() const { return owner_->getComponents<T>(); }
template <class T> T* Component::getComponentInChildren(bool inc) const { return owner_->getComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
    return owner_->getComponentsInChildren<T>(inc);
}
template <class T> T* Component::getComponentInParent() const { return owner_->getComponentInParent<T>(); }

template <class T, class>
T* instantiate(T& original) {
    GameObject& src = original.gameObject();
    std::size_t index = 0;
    for (; index < src.components().size(); ++index)
        if (src.components()[index] == &original) break;
    GameObject* copy = instantiate(src);
    if (!copy || index >= copy->components().size()) return nullptr;
    return dynamic_cast<T*>(copy->components()[index]);
}

template <class T, class>
T* instantiate(T& original, const Vec3& position, const Quat& rotation) {
    GameObject& src = original.gameObject();
    std::size_t index = 0;
    for (; index < src.components().size(); ++index)
        if (src.components()[index] == &original) break;
    GameObject* copy = instantiate(src, position, rotation);
    if (!copy || index >= copy->components().size()) return nullptr;
    return dynamic_cast<T*>(copy->components()[index]);
}

template <class T>
T* findObjectOfType() {
    T* found = nullptr;
    detail::forEachActiveComponent([&](Component& c) {
        found = dynamic_cast<T*>(&c);
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> findObjectsOfType() {
    std::vector<T*> out;
    detail::forEachActiveComponent([&](Component& c) {
        if (T* t = dynamic_cast<T*>(&c)) out.push_back(t);
        return true;
    });
    return out;
}

}  // namespace eng

// typeInfoOf<T> (used by addComponent<T>) lives here.
#include "engine/core/Reflection.h"
