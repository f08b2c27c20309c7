/*
 * Connects a component's stored physics fields to a Box2D body that World2D adds on enable and
 * removes on disable or destruction. Setters write the field first and then the live body if there
 * is one, so a value set without a body stays in the field. Velocity, damping, gravity scale and
 * sleep go straight to the body, while forces, mass, body type, constraints and pose reads call
 * World2D::prepare beforehand. Angles are degrees here and radians in Box2D.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/World2D.h"

namespace eng {
namespace {
using detail::World2D;

using detail::toB2;

// Overloads detail::toB2, which converts the body type, so both conversions share one name below.
b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
    if (body_) World2D::get().removeBody(*this);
}

// Binds the members themselves, not the setters, so values written through these fields skip the
// setters' range checks; onEnable checks the mass again for that reason.
void Rigidbody2D::describe(TypeBuilder<Rigidbody2D>& t) {
    t.enumField("bodyType", &Rigidbody2D::bodyType_,
                {{"Dynamic", RigidbodyType2D::Dynamic},
                 {"Kinematic", RigidbodyType2D::Kinematic},
                 {"Static", RigidbodyType2D::Static}});
    t.field("simulated", &Rigidbody2D::simulated_)
        .field("mass", &Rigidbody2D::mass_)
        .field("drag", &Rigidbody2D::drag_)
        .field("angularDrag", &Rigidbody2D::angularDrag_)
        .field("gravityScale", &Rigidbody2D::gravityScale_)
        .field("freezeRotation", &Rigidbody2D::freezeRotation_)
        .field("freezePositionX", &Rigidbody2D::freezePositionX_)
        .field("freezePositionY", &Rigidbody2D::freezePositionY_)
        .field("velocity", &Rigidbody2D::velocity_)
        .field("angularVelocity", &Rigidbody2D::angularVelocity_);
}

void Rigidbody2D::onEnable() {
    // Written as !(mass_ > 0) so that NaN, which fails every comparison, is caught along with zero
    // and negatives; infinity needs the second test.
    if (!(mass_ > 0) || !std::isfinite(mass_)) {
        Log::error("Rigidbody2D on '" + gameObject().name() + "': mass must be positive; using 1");
        mass_ = 1;
    }
    World2D::get().addBody(*this);
}

void Rigidbody2D::onDisable() { World2D::get().removeBody(*this); }

// Returns true when the value was refused, so callers return at once and leave field and body
// untouched.
bool Rigidbody2D::refuseNonFinite(const char* what, float v) const {
    if (std::isfinite(v)) return false;
    Log::error(std::string("Rigidbody2D on '") + gameObject().name() + "': " + what + " must be finite; ignored");
    return true;
}

// Keeps the type even without a body. Box2D recomputes mass from the fixtures when a type changes,
// so applyMass has to follow the switch to restore the configured mass. A static body is not
// woken, since it never moves.
void Rigidbody2D::setBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    if (!body_) return;
    World2D& w = World2D::get();
    w.prepare(*body_);
    if (body_->body->GetType() == toB2(type)) return;
    w.setBodyType(*body_, toB2(type));
    w.applyMass(*body_);
    if (type != RigidbodyType2D::Static) body_->body->SetAwake(true);
}

void Rigidbody2D::setIsKinematic(bool kinematic) {
    setBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::setMass(float mass) {
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::error("Rigidbody2D on '" + gameObject().name() + "': mass must be positive and finite; ignored");
        return;
    }
    mass_ = mass;
    if (body_) World2D::get().prepare(*body_), World2D::get().applyMass(*body_);
}

void Rigidbody2D::setGravityScale(float scale) {
    if (refuseNonFinite("gravityScale", scale)) return;
    gravityScale_ = scale;
    if (body_) body_->body->SetGravityScale(scale);
}

// Negative drag is clamped to 0 rather than refused: -2 stores 0, while NaN leaves the old value.
void Rigidbody2D::setDrag(float drag) {
    if (refuseNonFinite("drag", drag)) return;
    drag_ = drag < 0 ? 0 : drag;
    if (body_) body_->body->SetLinearDamping(drag_);
}

void Rigidbody2D::setAngularDrag(float drag) {
    if (refuseNonFinite("angularDrag", drag)) return;
    angularDrag_ = drag < 0 ? 0 : drag;
    if (body_) body_->body->SetAngularDamping(angularDrag_);
}

// The body's value wins while it exists, because stepping changes it and velocity_ only holds what
// was last stored.
Vec2 Rigidbody2D::velocity() const {
    if (!body_) return velocity_;
    b2Vec2 v = body_->body->GetLinearVelocity();
    return {v.x, v.y};
}

// Box2D ignores this on a static body, so velocity() then reads zero although the field holds v; a
// non-zero v wakes a sleeping body.
void Rigidbody2D::setVelocity(Vec2 v) {
    if (refuseNonFinite("velocity", v.x) || refuseNonFinite("velocity", v.y)) return;
    velocity_ = v;
    if (body_) body_->body->SetLinearVelocity(toB2(v));
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->body->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (refuseNonFinite("angularVelocity", degreesPerSecond)) return;
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

// Does nothing without a body: the force is dropped, not queued. Force acts over the next step,
// Impulse changes velocity at once. On a 2 kg body, an impulse of 10 adds 5 units/s, while a force
// of 10 over a 0.02 s step adds 0.1. Box2D applies either to dynamic bodies only.
void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
    if (!finite(force)) {
        // The vector is already known to be bad, so NAN is passed just to log the refusal.
        refuseNonFinite("force", NAN);
        return;
    }
    if (!body_) return;
    World2D::get().prepare(*body_);
    if (mode == ForceMode2D::Force)
        body_->body->ApplyForceToCenter(toB2(force), true);
    else
        body_->body->ApplyLinearImpulseToCenter(toB2(force), true);
}

// Off-centre forces also turn the body, by the lever arm from its centre of mass: (0, 10) applied
// 2 units to its right gives a torque of 20.
void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
    if (!finite(force) || !finite(worldPoint)) {
        refuseNonFinite("force and its point", NAN);
        return;
    }
    if (!body_) return;
    World2D::get().prepare(*body_);
    if (mode == ForceMode2D::Force)
        body_->body->ApplyForce(toB2(force), toB2(worldPoint), true);
    else
        body_->body->ApplyLinearImpulse(toB2(force), toB2(worldPoint), true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
    if (refuseNonFinite("torque", torque)) return;
    if (!body_) return;
    World2D::get().prepare(*body_);
    if (mode == ForceMode2D::Force)
        body_->body->ApplyTorque(torque, true);
    else
        body_->body->ApplyAngularImpulse(torque, true);
}

RigidbodyConstraints2D Rigidbody2D::constraints() const {
    auto c = RigidbodyConstraints2D::None;
    if (freezePositionX_) c = c | RigidbodyConstraints2D::FreezePositionX;
    if (freezePositionY_) c = c | RigidbodyConstraints2D::FreezePositionY;
    if (freezeRotation_) c = c | RigidbodyConstraints2D::FreezeRotation;
    return c;
}

// The position flags must be written before setFreezeRotation, whose applyBodySettings call is the
// one that brings all three to the body.
void Rigidbody2D::setConstraints(RigidbodyConstraints2D c) {
    freezePositionX_ = hasFlag(c, RigidbodyConstraints2D::FreezePositionX);
    freezePositionY_ = hasFlag(c, RigidbodyConstraints2D::FreezePositionY);
    setFreezeRotation(hasFlag(c, RigidbodyConstraints2D::FreezeRotation));
}

void Rigidbody2D::setFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) World2D::get().prepare(*body_), World2D::get().applyBodySettings(*this);
}

void Rigidbody2D::setSimulated(bool on) {
    simulated_ = on;
    if (body_) World2D::get().prepare(*body_), World2D::get().applyBodySettings(*this);
}

bool Rigidbody2D::isAwake() const { return body_ && body_->body->IsAwake(); }

// Box2D zeroes the velocities and pending forces of a body put to sleep, so velocity() reads zero
// afterwards.
void Rigidbody2D::sleep() {
    if (body_) body_->body->SetAwake(false);
}

void Rigidbody2D::wakeUp() {
    if (body_) body_->body->SetAwake(true);
}

Vec2 Rigidbody2D::position() const {
    if (!body_) {
        Vec3 p = transform().position();
        return {p.x, p.y};
    }
    World2D::get().prepare(*body_);
    b2Vec2 p = body_->body->GetPosition();
    return {p.x, p.y};
}

// Box2D does not wrap its angle, so a body that has spun past a full turn can read above 360 or
// below -360.
float Rigidbody2D::rotation() const {
    if (!body_) return transform().eulerAngles().z;
    World2D::get().prepare(*body_);
    return body_->body->GetAngle() * kRad2Deg;
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
    if (!body_) return position();
    World2D::get().prepare(*body_);
    b2Vec2 c = body_->body->GetWorldCenter();
    return {c.x, c.y};
}

// Adds the spin's share to the linear velocity: at 90 degrees/s (about 1.57 rad/s), a point 2
// units right of the centre of mass gains about 3.14 upwards. Without a body, every point gets the
// stored linear velocity.
Vec2 Rigidbody2D::getPointVelocity(Vec2 worldPoint) const {
    if (!body_) return velocity_;
    World2D::get().prepare(*body_);
    b2Vec2 v = body_->body->GetLinearVelocityFromWorldPoint(toB2(worldPoint));
    return {v.x, v.y};
}

}  // namespace eng
