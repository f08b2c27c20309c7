/*
 * Passes collider changes on to the shared World2D and answers shape queries from the state kept
 * for each collider. Setters store a field and then mark the state dirty; the const queries call
 * syncOne first, so they see the latest fields and transform. The shapes that localShape returns
 * are not yet scaled.
 */
#include "engine/physics2d/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/World2D.h"

namespace eng {
namespace {
std::uint64_t nextColliderId = 1;
}

Collider2D::Collider2D() : state_(std::make_unique<detail::Collider2DState>()) {
    state_->owner = this;
    // Ids start at 1 and rise in construction order; destroying a collider does not free its id.
    state_->id = nextColliderId++;
}

// This body runs before state_ is destroyed, so the world forgets the state while it still exists.
Collider2D::~Collider2D() { detail::World2D::get().forget(*state_); }

void Collider2D::describe(TypeBuilder<Collider2D>& t) {
    // These are plain member pointers, so writes made through them bypass changed().
    t.field("isTrigger", &Collider2D::isTrigger)
        .field("offset", &Collider2D::offset)
        .field("friction", &Collider2D::friction)
        .field("bounciness", &Collider2D::bounciness);
}

void Collider2D::onEnable() { detail::World2D::get().colliderEnabled(*this); }
void Collider2D::onDisable() { detail::World2D::get().colliderDisabled(*this); }

void Collider2D::changed() { detail::World2D::get().markDirty(*state_); }
void Collider2D::setIsTrigger(bool on) { isTrigger = on, changed(); }
void Collider2D::setOffset(Vec2 o) { offset = o, changed(); }
void Collider2D::setFriction(float f) { friction = f, changed(); }
void Collider2D::setBounciness(float b) { bounciness = b, changed(); }
void BoxCollider2D::setSize(Vec2 s) { size = s, changed(); }
void CircleCollider2D::setRadius(float r) { radius = r, changed(); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
    detail::World2D::get().syncOne(*state_);
    return state_->body ? state_->body->rb : nullptr;
}

bool Collider2D::inWorld() const {
    detail::World2D::get().syncOne(*state_);
    return state_->shaped;
}

Rect Collider2D::bounds() const {
    detail::World2D::get().syncOne(*state_);
    const detail::Collider2DState& s = *state_;
    if (!s.shaped) {
        Vec3 p = transform().position();
        return {p.x, p.y, 0, 0};
    }
    b2Vec2 lo, hi;
    detail::shapeBox(s, lo, hi);
    // Rect takes a corner and a size: corners (1, 2) and (4, 6) become {1, 2, 3, 4}.
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::overlapPoint(Vec2 point) const {
    detail::World2D::get().syncOne(*state_);
    const detail::Collider2DState& s = *state_;
    // The shaped test must come first: short-circuiting keeps geometry() and body from being used
    // for a collider without a shape.
    return s.shaped && s.geometry().TestPoint(s.body->body->GetTransform(), b2Vec2(point.x, point.y));
}

Collider2DShape BoxCollider2D::localShape() const {
    Collider2DShape s;
    s.kind = Collider2DShape::Kind::Box;
    s.centre = offset;
    s.size = size;
    return s;
}

void BoxCollider2D::describe(TypeBuilder<BoxCollider2D>& t) {
    t.base<Collider2D>();
    t.field("size", &BoxCollider2D::size);
}

Collider2DShape CircleCollider2D::localShape() const {
    Collider2DShape s;
    s.kind = Collider2DShape::Kind::Circle;
    s.centre = offset;
    s.radius = radius;
    return s;
}

void CircleCollider2D::describe(TypeBuilder<CircleCollider2D>& t) {
    t.base<Collider2D>();
    t.field("radius", &CircleCollider2D::radius);
}

}  // namespace eng
