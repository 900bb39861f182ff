#pragma once

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace eng {

class Rigidbody;

// Freezing of a rigid body's motion along or about the world axes (bits of Rigidbody::constraints).
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1,
    kFreezePositionY = 2,
    kFreezePositionZ = 4,
    kFreezePosition = 7,
    kFreezeRotationX = 8,
    kFreezeRotationY = 16,
    kFreezeRotationZ = 32,
    kFreezeRotation = 56,
    kFreezeAll = 63,
};

// A body moved by the physics world: by gravity, forces and contacts, or
// (kinematic) only by game code moving its object. Values written while the
// object is inactive take effect when it activates. A value that is not
// finite is refused with a warning and the body keeps its state.
class Rigidbody : public Component {
    ENG_COMPONENT(Rigidbody)
public:
    float mass() const;                // kg
    void setMass(float kilograms);     // above 0
    float drag() const;                // 1/s: velocity times 1 / (1 + drag * step) every step
    void setDrag(float drag);
    float angularDrag() const;         // 1/s, the same for the angular velocity
    void setAngularDrag(float drag);
    bool useGravity() const;
    void setUseGravity(bool on);
    bool isKinematic() const;
    void setKinematic(bool on);
    int constraints() const;           // RigidbodyConstraints bits
    void setConstraints(int bits);
    // All three rotation axes frozen.
    bool freezeRotation() const;
    void setFreezeRotation(bool on);

    Vec3 velocity() const;             // m/s, world
    void setVelocity(Vec3 metresPerSecond);
    Vec3 angularVelocity() const;      // rad/s, world
    void setAngularVelocity(Vec3 radiansPerSecond);

    // The body's pose (its object's origin), world.
    Vec3 position() const;
    Quat rotation() const;
    // Teleports the body and its object; velocities are kept.
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    // The same as setPosition / setRotation (a kinematic body arrives at the next step's pose).
    void movePosition(Vec3 world) { setPosition(world); }
    void moveRotation(Quat world) { setRotation(world); }
    // Puts the body and its object on a pose at rest: both velocities become zero.
    void teleport(Vec3 position, Quat rotation);
    // Both velocities become zero (the "Stop" operation).
    void Stop();

    // Forces and torques in world axes; continuous modes act over the next step only.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // A force along the body's own axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Velocity of the body's material at a world point (m/s).
    Vec3 pointVelocity(Vec3 worldPoint) const;
    bool isSleeping() const;

    // Whether the body is in the world now (the component is enabled on an active object).
    bool hasBody() const { return !body_.empty(); }
    BodyId bodyId() const { return body_; }

    void onEnable() override;
    void onDisable() override;

    static void bind(ClassBuilder<Rigidbody>& b);

private:
    friend class PhysicsService;
    BodyDesc desc_;         // the values while there is no body
    Vec3 velocity_{0.f};    // given before the body exists
    Vec3 angularVelocity_{0.f};
    BodyId body_;
    Vec3 syncedPosition_{0.f};  // the object's pose as the service last left it
    Quat syncedRotation_{1.f, 0.f, 0.f, 0.f};
    std::uint64_t syncedVersion_ = ~0ull;  // the transform's version at that time
    std::int32_t slot_ = -1;
};

}  // namespace eng
