/*
 * Drives a rigid body from one 2-D input per physics step. fixedUpdate first refreshes the input
 * and the ground state, then the force steps read both, so those two must stay ahead of the rest.
 * Grip, steering and thrust act only on the ground; gravity acts in the air too, with its own
 * strength.
 */
#include "slalom/vehicle.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

ENG_REGISTER(Vehicle)

void Vehicle::bind(eng::ClassBuilder<Vehicle>& b) {
    b.field("stats", &Vehicle::stats)
        .field("physics", &Vehicle::physics)
        .field("groundDetection", &Vehicle::groundDetection)
        .field("inputManager", &Vehicle::inputManager)
        .field("Rigidbody", &Vehicle::Rigidbody)
        .field("CanMove", &Vehicle::CanMove)
        .property("ForwardSpeed", &Vehicle::ForwardSpeed, &Vehicle::refuse)
        .property("NormalizedForwardSpeed", &Vehicle::NormalizedForwardSpeed, &Vehicle::refuse)
        .property("IsGrounded", &Vehicle::IsGrounded, &Vehicle::refuseBool)
        .property("Input", &Vehicle::Input, &Vehicle::refuseVec);
}

// The ray follows the vehicle's own down axis, so it tilts with the body. Without a vehicle the
// previous result stands.
void VehicleGroundDetection::CheckGround() {
    if (!vehicle) return;
    const eng::Transform& t = vehicle->transform();
    isGrounded_ = eng::Physics::raycast(t.position(), -t.up(), RaycastDist, static_cast<std::uint32_t>(GroundLayers))
                      .has_value();
}

void VehicleInputManager::Initialize(Vehicle& v) {
    // Cleared first, so running this again rebuilds the list instead of adding duplicates.
    inputSources.clear();
    for (VehicleInputSource* s : v.object().getComponentsInChildren<VehicleInputSource>(true)) inputSources.emplace_back(s);
}

void VehicleInputManager::CollectInput() {
    Input = eng::Vec2(0.f);
    for (const eng::Ref<VehicleInputSource>& s : inputSources) {
        if (VehicleInputSource* source = s.get(); source && source->IsEnabled()) CollectInputFromSource(*source);
    }
}

void VehicleInputManager::CollectInputFromSource(VehicleInputSource& source) {
    const eng::Vec2 v = source.GetInput();
    // A zero input leaves the earlier one standing, and a non-zero one replaces the whole vector
    // without blending: (1, 0) followed by (0, 1) gives (0, 1).
    if (glm::dot(v, v) > 0.f) Input = v;
}

void Vehicle::awake() {
    Rigidbody = eng::Ref<eng::Rigidbody>(object().getComponent<eng::Rigidbody>());
    inputManager.Initialize(*this);
    groundDetection.Initialize(*this);
}

float Vehicle::ForwardSpeed() const {
    const eng::Rigidbody* body = Rigidbody.get();
    return body ? glm::dot(body->velocity(), transform().forward()) : 0.f;
}

float Vehicle::NormalizedForwardSpeed() const {
    const float v = ForwardSpeed();
    // The small dead band keeps a nearly still body at exactly 0. The result is not clamped: with
    // MaxSpeed 50, a speed of 25 gives 0.5 and 60 gives 1.2.
    return std::fabs(v) > 0.1f ? v / stats.MaxSpeed : 0.f;
}

void Vehicle::fixedUpdate() {
    // The vehicle's object is the one the probe and the forces belong to, wherever this component was copied.
    groundDetection.vehicle = this;
    CollectInput();
    PerformGroundCheck();
    ApplyGravity();
    ApplyLateralFriction();
    ApplySteering();
    ApplyAcceleration();
}

void Vehicle::CollectInput() { inputManager.CollectInput(); }

void Vehicle::PerformGroundCheck() { groundDetection.CheckGround(); }

void Vehicle::ApplyGravity() {
    eng::Rigidbody* body = Rigidbody.get();
    if (!body) return;
    const float g = IsGrounded() ? physics.Gravity() : physics.FallGravity();
    body->addForce(-eng::kUp * g, eng::ForceMode::Acceleration);
}

void Vehicle::ApplyLateralFriction() {
    eng::Rigidbody* body = Rigidbody.get();
    if (!body || !IsGrounded()) return;
    const float dt = eng::engine().fixedDeltaTime;
    const eng::Vec3 right = transform().right();
    const float sideways = glm::dot(body->velocity(), right);
    // Dividing by dt gives the acceleration that cancels the sideways speed in one step. At 2
    // units per second and a 0.02 s step that is 100, which removes all 2 with Grip 1 and half of
    // it with Grip 0.5.
    body->addForce(-right * (sideways / dt) * stats.Grip, eng::ForceMode::Acceleration);
}

void Vehicle::ApplySteering() {
    eng::Rigidbody* body = Rigidbody.get();
    if (!body || !IsGrounded() || !CanMove) return;
    // The yaw rate grows with forward speed, so a standing vehicle does not turn and a reversing
    // one turns the other way. With SteeringPower 1.5 and full input, speed 10 gives 1.125, and
    // the limit is reached at about 13.3.
    const float wanted = std::clamp(Input().x * stats.SteeringPower * ForwardSpeed() * 0.075f, -stats.SteeringPower,
                                    stats.SteeringPower);
    const eng::Vec3 spin = body->angularVelocity();
    const float current = glm::dot(spin, eng::kUp);
    // Only the part of the spin about world up is replaced; pitch and roll rates stay as physics
    // left them.
    body->setAngularVelocity(spin + eng::kUp * (wanted - current));
}

// Negative input pushes backwards. MaxSpeed plays no part here; it only scales
// NormalizedForwardSpeed.
void Vehicle::ApplyAcceleration() {
    eng::Rigidbody* body = Rigidbody.get();
    if (!body || !IsGrounded() || !CanMove) return;
    body->addForce(transform().forward() * (stats.Acceleration * Input().y), eng::ForceMode::Acceleration);
}
