#pragma once
// Rigidbody2D: puts its object under 2D physics (Box2D). While enabled on an active object it owns
// one body that holds the colliders of its object and of those children that have no body of their
// own. World units are metres; angles are degrees; the world's gravity is (0, -9.81) unless
// Physics2D::setGravity says otherwise.
//
// Kinds (switchable at any time):
//   Dynamic    moved by gravity, forces and contacts; its transform takes the body's position and
//              rotation after every physics step
//   Kinematic  moved only by its velocity or by code moving its transform; pushes dynamic bodies,
//              is not pushed; no contacts with static or kinematic bodies (triggers still work)
//   Static     does not move (unless code moves its transform)
// Code that moves the transform of any body (position, rotation, scale) teleports it: the move
// reaches the world before the next query or step. Velocity is kept across a teleport.
//
// Mass is set, not derived from the collider areas; the centre of mass is the centroid of the
// body's non-trigger shapes (the body's origin when it has none).
//
// Forces: `addForce(f)` (ForceMode2D::Force) acts during the next physics step only, changing the
// velocity by f / mass * fixedDeltaTime; ForceMode2D::Impulse changes it by f / mass at once.
// `addForceAtPosition` applies the force at a world point, so it also turns the body (unless its
// rotation is frozen). Forces only move dynamic bodies; on others they are ignored, as in Box2D.
//
// Values given while the component is not in the world (disabled, inactive object) are kept and
// used when it enters. Non-finite values are refused with an error in the log, as is a mass <= 0.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

namespace detail {
struct Body2DState;
class World2D;
}

enum class RigidbodyType2D : std::uint8_t { Dynamic, Kinematic, Static };
enum class ForceMode2D : std::uint8_t { Force, Impulse };

// Constraint flags (combine with |).
enum class RigidbodyConstraints2D : std::uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezeRotation = 4,
    FreezePosition = 3,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool hasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) == static_cast<std::uint8_t>(flag);
}

class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void setBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    // true: Kinematic; false: Dynamic.
    void setIsKinematic(bool kinematic);

    float mass() const { return mass_; }
    void setMass(float mass);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    float drag() const { return drag_; }  // linear damping
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second, counter-clockwise
    void setAngularVelocity(float degreesPerSecond);

    void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);  // N·m, counter-clockwise

    RigidbodyConstraints2D constraints() const;
    void setConstraints(RigidbodyConstraints2D c);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);

    // A body that is not simulated takes no part in anything: no motion, contacts, triggers or queries.
    bool simulated() const { return simulated_; }
    void setSimulated(bool on);

    bool isAwake() const;
    void sleep();
    void wakeUp();

    // The body's world position, rotation (degrees) and centre of mass, synced with the transform first.
    Vec2 position() const;
    float rotation() const;
    Vec2 worldCenterOfMass() const;
    // The velocity of the body's material at a world point.
    Vec2 getPointVelocity(Vec2 worldPoint) const;

    // True while the body exists in the world.
    bool inWorld() const { return body_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Rigidbody2D>& t);

private:
    friend class detail::World2D;
    bool refuseNonFinite(const char* what, float v) const;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool freezePositionX_ = false;
    bool freezePositionY_ = false;
    bool simulated_ = true;
    Vec2 velocity_;          // kept while not in the world
    float angularVelocity_ = 0;
    detail::Body2DState* body_ = nullptr;
};

}  // namespace eng
