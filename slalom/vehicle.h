// The slalom's light arcade vehicle: a rigid body that every physics step
// reads one 2-D input, probes the ground with a short ray and applies
// gravity, sideways grip, steering and thrust as plain forces.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"
#include "slalom/vehicle_input_source.h"

#include <vector>

class Vehicle;

// Tuning.
struct VehicleStats {
    static constexpr const char* kRecordName = "VehicleStats";
    float MaxSpeed = 50.f;       // units per second, for the normalised speed
    float Acceleration = 20.f;   // units per second squared at full input
    float SteeringPower = 1.5f;  // the largest yaw rate, radians per second
    float Grip = 1.f;            // share of the sideways velocity removed each physics step
    static void bind(eng::RecordBuilder<VehicleStats>& b) {
        b.field("MaxSpeed", &VehicleStats::MaxSpeed)
            .field("Acceleration", &VehicleStats::Acceleration)
            .field("SteeringPower", &VehicleStats::SteeringPower)
            .field("Grip", &VehicleStats::Grip);
    }
};

// Downward accelerations, on the ground and in the air.
struct VehiclePhysics {
    static constexpr const char* kRecordName = "VehiclePhysics";
    float gravity = 20.f;
    float fallGravity = 50.f;
    float Gravity() const { return gravity; }
    void setGravity(float g) { gravity = g; }
    float FallGravity() const { return fallGravity; }
    void setFallGravity(float g) { fallGravity = g; }
    static void bind(eng::RecordBuilder<VehiclePhysics>& b) {
        b.field("gravity", &VehiclePhysics::gravity).field("fallGravity", &VehiclePhysics::fallGravity);
    }
};

// The ground probe: a ray straight down the vehicle's own axis.
struct VehicleGroundDetection {
    static constexpr const char* kRecordName = "VehicleGroundDetection";
    int GroundLayers = static_cast<int>(eng::kDefaultQueryMask);  // every layer but 2 (ignore raycast)
    float RaycastDist = 0.25f;
    Vehicle* vehicle = nullptr;

    void Initialize(Vehicle& v) { vehicle = &v; }
    // Casts the ray and remembers whether it met something.
    void CheckGround();
    bool IsGrounded() const { return isGrounded_; }

    static void bind(eng::RecordBuilder<VehicleGroundDetection>& b) {
        b.field("GroundLayers", &VehicleGroundDetection::GroundLayers)
            .field("RaycastDist", &VehicleGroundDetection::RaycastDist)
            .field("IsGrounded", &VehicleGroundDetection::isGrounded_);
    }

private:
    bool isGrounded_ = false;
};

// Gathers the input sources and picks this step's input.
struct VehicleInputManager {
    static constexpr const char* kRecordName = "VehicleInputManager";
    std::vector<eng::Ref<VehicleInputSource>> inputSources;
    eng::Vec2 Input{0.f};

    // Finds the input sources among the vehicle's children (its own object first).
    void Initialize(Vehicle& v);
    // The last enabled source with a non-zero input wins; (0, 0) when none has one.
    void CollectInput();
    void CollectInputFromSource(VehicleInputSource& source);

    static void bind(eng::RecordBuilder<VehicleInputManager>& b) {
        b.field("inputSources", &VehicleInputManager::inputSources).field("Input", &VehicleInputManager::Input);
    }
};

class Vehicle : public eng::Component {
    ENG_COMPONENT(Vehicle)
public:
    VehicleStats stats;
    VehiclePhysics physics;
    VehicleGroundDetection groundDetection;
    VehicleInputManager inputManager;
    eng::Ref<eng::Rigidbody> Rigidbody;  // beside it, found on creation
    bool CanMove = true;  // steering and thrust act only while set

    float ForwardSpeed() const;
    // ForwardSpeed / MaxSpeed, 0 below 0.1 either way (negative when reversing).
    float NormalizedForwardSpeed() const;
    bool IsGrounded() const { return groundDetection.IsGrounded(); }
    eng::Vec2 Input() const { return inputManager.Input; }
    bool canMove() const { return CanMove; }
    void setCanMove(bool on) { CanMove = on; }
    eng::Rigidbody* rigidbody() const { return Rigidbody.get(); }
    const VehicleStats& FinalStats() const { return stats; }

    void awake() override;
    void fixedUpdate() override;

    static void bind(eng::ClassBuilder<Vehicle>& b);

protected:
    // The per-step operations, in the order they run.
    virtual void CollectInput();
    virtual void PerformGroundCheck();
    virtual void ApplyGravity();
    virtual void ApplyLateralFriction();
    virtual void ApplySteering();
    virtual void ApplyAcceleration();

private:
    // Read-only values, readable by name.
    void refuse(float) {}
    void refuseBool(bool) {}
    void refuseVec(eng::Vec2) {}
};
