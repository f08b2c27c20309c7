#pragma once
// What onCollisionEnter2D / Stay2D / Exit2D receive. Naming follows the usual engine convention:
// `collider` is the OTHER object's collider, `otherCollider` is the receiving object's own one.
// The pointers are valid for the duration of the callback; keep Refs, not these, across frames.
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
    Vec2 point;             // world point
    Vec2 normal;            // unit normal pointing from the other collider towards the receiver
    float separation = 0;   // negative while the shapes overlap
};

class Collision2D {
public:
    static constexpr int kMaxContacts = 2;

    Collider2D* collider = nullptr;         // the other collider
    Collider2D* otherCollider = nullptr;    // the receiver's collider
    Rigidbody2D* rigidbody = nullptr;       // the other collider's Rigidbody2D (null for a bare collider)
    Rigidbody2D* otherRigidbody = nullptr;  // the receiver's Rigidbody2D
    // The other body's linear velocity minus the receiver's, as the contact began (or, for Stay,
    // at the end of the step). Zero for Exit.
    Vec2 relativeVelocity;

    // The other collider's object and transform.
    GameObject* gameObject() const;
    Transform* transform() const;

    // Contact points (none for Exit).
    int contactCount() const { return contactCount_; }
    const ContactPoint2D& getContact(int index) const { return contacts_[index < 0 ? 0 : (index >= kMaxContacts ? kMaxContacts - 1 : index)]; }

    // Engine use.
    void setContacts(const ContactPoint2D* points, int count);

private:
    ContactPoint2D contacts_[kMaxContacts]{};
    int contactCount_ = 0;
};

}  // namespace eng
