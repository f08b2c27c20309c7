#pragma once
// Placement of a GameObject: local position, rotation and scale relative to the parent, the
// parent, and the ordered children. World values are computed from the chain of parents.
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;

enum class Space : std::uint8_t { Self, World };

class Transform : public Object {
public:
    GameObject& gameObject() const { return *owner_; }

    // Local values (relative to the parent).
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p, ++changes_; }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) { localRotation_ = q.normalized(), ++changes_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { localScale_ = s, ++changes_; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& deg) { localRotation_ = Quat::euler(deg), ++changes_; }

    // Counts every change of any transform's local values or parent in this process (main
    // thread). Code that mirrors placements elsewhere (the 2D physics world) compares it to skip
    // its change checks while nothing moved.
    static std::uint64_t changeCount() { return changes_; }

    // World values.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& deg) { setRotation(Quat::euler(deg)); }
    Vec3 lossyScale() const;  // product of the scales up the chain (exact without skew)
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 right() const { return rotation().rotate(Vec3::right()); }
    Vec3 up() const { return rotation().rotate(Vec3::up()); }
    Vec3 forward() const { return rotation().rotate(Vec3::forward()); }

    void translate(const Vec3& delta, Space relativeTo = Space::Self);
    void rotate(const Vec3& eulerDeg, Space relativeTo = Space::Self);

    // Local <-> world conversion of points (position, rotation and scale), directions (rotation
    // only) and vectors (rotation and scale).
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const;
    Vec3 inverseTransformDirection(const Vec3& world) const;
    Vec3 transformVector(const Vec3& local) const;
    Vec3 inverseTransformVector(const Vec3& world) const;

    // Hierarchy. `setParent(nullptr)` makes the object a root of its scene. With
    // worldPositionStays the world position, rotation and (as far as possible) scale are kept;
    // otherwise the local values are. Parenting under oneself or a descendant is refused (logged).
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    void setParent(Transform& parent, bool worldPositionStays = true) { setParent(&parent, worldPositionStays); }
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;  // true for itself too

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* getChild(int index) const;  // null (logged) when out of range
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    // Last among its siblings: its parent's children, or its scene's roots.
    void setAsLastSibling() { setSiblingIndex(std::numeric_limits<int>::max()); }
    void detachChildren();

    // A child by name ("mainbg") or by path ("mainbg/TextCoin"), inactive children included; ".."
    // steps to the parent. Null when missing.
    Transform* find(std::string_view path) const;
    // The first descendant (depth first, in child order) with that name, inactive ones included.
    Transform* findInDescendants(std::string_view name) const;

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineAccess;
    explicit Transform(GameObject* owner);

    inline static std::uint64_t changes_ = 0;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace eng
