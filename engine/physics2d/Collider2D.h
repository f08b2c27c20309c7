#pragma once
// 2D collider components: a box or a circle in the 2D physics world (Box2D), in the x-y plane of
// their object's transform. World units are metres.
//
// A collider belongs to the body of its object's nearest Rigidbody2D (its own object first, then its
// parents); with none, the object's colliders share a static body of their own. An object may carry
// several colliders, and a body may gather colliders from its children (a compound body). Colliders
// of one body never touch or trigger each other.
//
// When changes reach the world: transforms moved by code, and changes made through the setters
// (setSize, setOffset, setIsTrigger, ...), before the next query; fields written directly (as
// scene loading and cloning do) at the next physics step or Physics2D::syncTransforms(), and at once
// for this collider's own calls (bounds, overlapPoint, ...). Checking every collider's fields before
// every query would cost each query a pass over all of them. Queries read layers as they are now.
//
// Scale: the shape follows the transform's world scale. A box's size and offset are scaled per axis
// (negative scales mirror the offset); a circle's radius is scaled by the larger absolute axis scale.
// A box thinner than 5 mm or a circle of radius 0 (after scaling) has no shape in the world.
//
// The collider's layer is its object's layer; which layers collide is Physics2D's collision matrix.
// `isTrigger` colliders never push: they report onTriggerEnter2D/Stay2D/Exit2D (see Physics2D.h).
// `name()` is the object's name (game code tests contacts with the collider named "ground").
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class Rigidbody2D;

namespace detail {
struct Collider2DState;
}

// A collider's shape in its object's local space, before the transform's scale.
struct Collider2DShape {
    enum class Kind : std::uint8_t { Box, Circle };
    Kind kind = Kind::Box;
    Vec2 centre;
    Vec2 size;         // box: full width and height
    float radius = 0;  // circle
};

class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    bool isTrigger = false;
    Vec2 offset;               // the shape's centre in the object's local space
    float friction = 0.4f;     // combined with the other collider's as sqrt(a * b)
    float bounciness = 0.0f;   // combined as max(a, b)

    void setIsTrigger(bool on);
    void setOffset(Vec2 o);
    void setFriction(float f);
    void setBounciness(float b);

    // The Rigidbody2D whose body holds this collider; null for a collider with a static body of its
    // own, or while the collider is not in the world (disabled, inactive).
    Rigidbody2D* attachedRigidbody() const;
    // True while the collider has a shape in the world.
    bool inWorld() const;
    // The world-space bounding box of the shape (an empty Rect at the object's position while
    // the collider is not in the world).
    Rect bounds() const;
    // Whether a world point lies inside the shape.
    bool overlapPoint(Vec2 point) const;

    virtual Collider2DShape localShape() const = 0;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Collider2D>& t);

    // The world's bookkeeping for this collider.
    detail::Collider2DState& state() const { return *state_; }

protected:
    void changed();  // a setter changed the shape: sync it before the next query

private:
    std::unique_ptr<detail::Collider2DState> state_;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};

    void setSize(Vec2 s);
    Collider2DShape localShape() const override;
    static void describe(TypeBuilder<BoxCollider2D>& t);
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    void setRadius(float r);
    Collider2DShape localShape() const override;
    static void describe(TypeBuilder<CircleCollider2D>& t);
};

}  // namespace eng
