/*
 * Derives world placement on demand from stored local values and edits the hierarchy. Reads such
 * as position() and rotation() recurse through parent_ up to the root, while the world setters
 * first convert their argument into the parent's space and then store it. Each write to a local
 * value raises the shared counter changes_. Reparenting goes through EngineAccess, and sibling
 * order is kept in the parent's children_ or, for a root, in its scene's root list.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/EngineInternal.h"

namespace eng {

namespace {
// An axis scaled to zero cannot be inverted; it gives 0 here, so infinities and NaNs do not spread
// into stored positions and scales.
float safeDiv(float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; }
Vec3 divide(const Vec3& a, const Vec3& b) { return {safeDiv(a.x, b.x), safeDiv(a.y, b.y), safeDiv(a.z, b.z)}; }
}  // namespace

Transform::Transform(GameObject* owner) : Object(ObjectKind::Transform), owner_(owner) {}

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    ++changes_;
}

Quat Transform::rotation() const { return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_; }

void Transform::setRotation(const Quat& q) {
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    ++changes_;
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (!parent_) {  // a root (a pooled effect, usually): both are local, as the two setters leave them
        localPosition_ = p;
        localRotation_ = q.normalized();
        changes_ += 2;
        return;
    }
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::lossyScale() const {
    return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::translate(const Vec3& delta, Space relativeTo) {
    if (relativeTo == Space::World)
        setPosition(position() + delta);
    else
        setPosition(position() + transformDirection(delta));
}

void Transform::rotate(const Vec3& eulerDeg, Space relativeTo) {
    Quat r = Quat::euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left of the world rotation and lets setRotation convert the result back.
    if (relativeTo == Space::Self)
        localRotation_ = (localRotation_ * r).normalized(), ++changes_;
    else
        setRotation(r * rotation());
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    // Scale, then rotate, then offset. Without rotation, position 1 and scale 2 take local x = 3
    // to 1 + 2 * 3 = 7; the parent then maps that result further up.
    Vec3 q = localPosition_ + localRotation_.rotate(Vec3::scale(localScale_, p));
    return parent_ ? parent_->transformPoint(q) : q;
}

Vec3 Transform::inverseTransformPoint(const Vec3& w) const {
    // Undoes transformPoint in reverse, outermost parent first: with the same numbers, x = 7
    // becomes (7 - 1) / 2 = 3.
    Vec3 q = parent_ ? parent_->inverseTransformPoint(w) : w;
    return divide(localRotation_.inverse().rotate(q - localPosition_), localScale_);
}

Vec3 Transform::transformDirection(const Vec3& d) const { return rotation().rotate(d); }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return rotation().inverse().rotate(d); }

Vec3 Transform::transformVector(const Vec3& v) const {
    Vec3 q = localRotation_.rotate(Vec3::scale(localScale_, v));
    return parent_ ? parent_->transformVector(q) : q;
}

Vec3 Transform::inverseTransformVector(const Vec3& v) const {
    Vec3 q = parent_ ? parent_->inverseTransformVector(v) : v;
    return divide(localRotation_.inverse().rotate(q), localScale_);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (!alive()) return;
    if (parent == parent_) return;
    // Accepting a descendant as parent would close a loop, and every walk up parent_ would then
    // never end.
    if (parent && (!parent->alive() || parent->isChildOf(*this))) {
        Log::error("Transform.setParent: cannot parent \"" + owner_->name() + "\" under " +
                   (parent->alive() ? "itself or its own descendant" : "a destroyed object"));
        return;
    }
    // World values depend on parent_, so they must be taken before the link changes.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    SceneData* scene = owner_->scene_;
    World& w = world();
    // A new root keeps its scene unless that is null, or neither loaded nor active; then the
    // active scene takes its place.
    if (!parent && (!scene || (!scene->loaded && scene != w.active))) scene = w.active;
    EngineAccess::setParentRaw(*owner_, parent ? &parent->gameObject() : nullptr, scene);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // Divides per axis: world scale 6 under a parent of lossy scale 2 becomes local 3. An axis
        // on which the parent is 0 becomes 0.
        localScale_ = parent ? divide(worldScale, parent->lossyScale()) : worldScale;
    }
    ++changes_;
    if (!owner_->destroying_) EngineAccess::refreshHierarchy(*owner_);
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::error("Transform.getChild: index " + std::to_string(index) + " out of range for \"" + owner_->name() +
                   "\" (" + std::to_string(childCount()) + " children)");
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (parent_) {
        list = &parent_->children_;
    } else if (owner_->scene_) {
        const auto& roots = owner_->scene_->roots.dense();
        auto it = std::find(roots.begin(), roots.end(), owner_);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::setSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // Clamped after the erase, so the index counts positions among the other siblings. Moving
        // A in A, B, C to index 5 clamps to 2 and gives B, C, A.
        int i = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + i, item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else if (owner_->scene_) {
        RootList& roots = owner_->scene_->roots;
        move(roots.dense(), owner_);
        roots.reindex();
    }
}

void Transform::detachChildren() {
    // Iterates over a copy, because each setParent call changes children_ itself.
    auto kids = children_;
    for (Transform* c : kids) c->setParent(nullptr, true);
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    std::size_t i = 0;
    // For "a/b", i goes 0, 2, 4 and the loop ends past size 3. Empty parts are skipped, so an
    // empty path returns this transform.
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        // The first child with the name is taken for good: if two are called "a" and only the
        // second holds "b", "a/b" yields null.
        for (const Transform* c : cur->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::findInDescendants(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->owner_->name() == name) return c;
        if (Transform* t = c->findInDescendants(name)) return t;
    }
    return nullptr;
}

}  // namespace eng
