// Raycast vehicles: wheel and drivetrain settings, the engine and gearbox
// model, and the vehicle a PhysicsWorld drives on a dynamic chassis body.
// Chassis frame: +Y up, +Z forward; a positive steer turns towards +X.
#pragma once

#include "platform/physics/physics_world.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace eng {

// One wheel, placed in the chassis body's frame.
struct WheelSettings {
    glm::vec3 position{0.0f};  // suspension top (the ray's start), chassis frame, m
    float radius = 0.5f;       // m
    float suspensionRestLength = 0.35f;  // m from the top to the wheel centre at rest
    float suspensionTravel = 0.25f;      // m either way from rest
    float suspensionStiffness = 40.0f;   // per unit of chassis mass, 1/s^2
    float dampingCompression = 2.5f;     // per unit of chassis mass, 1/s
    float dampingRelaxation = 3.5f;      // per unit of chassis mass, 1/s
    float frictionSlip = 2.5f;   // grip: the largest wheel force as a multiple of its load
    float rollInfluence = 0.1f;  // 0 keeps side forces from rolling the chassis, 1 is physical
    bool steer = false;
    bool drive = false;
    bool brake = true;
};

// The engine, gearbox, brakes and tank.
struct DrivetrainSettings {
    float maxEngineTorque = 1500.0f;  // N m at the flywheel
    float idleRpm = 800.0f;
    float peakTorqueRpm = 1400.0f;
    float maxRpm = 2600.0f;   // no torque above it
    std::vector<float> gearRatios{4.2f, 2.6f, 1.7f, 1.2f, 0.9f};  // first gear first
    float reverseRatio = 4.0f;
    float finalDrive = 4.5f;
    float efficiency = 0.85f;
    bool automatic = true;         // forward gears are chosen by rpm
    float shiftUpRpm = 2200.0f;
    float shiftDownRpm = 1100.0f;
    float shiftSeconds = 0.25f;    // no drive while a gear changes
    float topSpeedKmh = 90.0f;
    float reverseTopSpeedKmh = 20.0f;
    float maxGearChangeKmh = 5.0f; // reverse and first engage only below this speed
    float fuelPerSecond = 0.002f;  // of a full tank at full throttle
    bool emptyTankStopsDrive = false;  // off: a game that keeps its own gauge never strands the bus
    bool engineRunningAtStart = true;
};

struct VehicleSettings {
    std::vector<WheelSettings> wheels;
    DrivetrainSettings drivetrain;
    float maxSteerDegrees = 35.0f;
    float maxBrakeTorque = 9000.0f;    // N m per braking wheel at full brake
    float rollingResistance = 0.015f;  // share of the weight that always resists rolling
    std::uint32_t groundMask = kAllLayers;  // layers the wheels stand on (triggers never)
};

// Where a wheel is and what it does, for the visible wheel and for effects.
struct WheelState {
    glm::vec3 position{0.0f};  // wheel centre, world
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // chassis, then steer, then spin
    float steerRadians = 0.0f;
    float spinRadians = 0.0f;  // about the axle; grows while rolling forward
    float suspensionLength = 0.0f;  // m
    bool grounded = false;
    glm::vec3 contactPoint{0.0f};
    glm::vec3 contactNormal{0.0f, 1.0f, 0.0f};
    float skid = 0.0f;  // 0 grips, towards 1 slides
};

// Engine speed, gear and tank over time, from throttle, brake and road speed.
// Gears: -1 reverse, 0 neutral, 1..N forward. Knows nothing of Bullet.
class Drivetrain {
public:
    explicit Drivetrain(const DrivetrainSettings& settings = {}, float wheelRadius = 0.5f);

    struct Output {
        float driveForce = 0.0f;  // N at the road, summed over driven wheels; negative in reverse
    };
    // Advances by `seconds` at the signed forward road speed (m/s) and returns the drive force.
    Output update(float forwardSpeed, float throttle, float seconds);

    void startEngine();
    void stopEngine();
    bool engineRunning() const { return running_; }

    int gear() const { return gear_; }
    int forwardGearCount() const { return static_cast<int>(settings_.gearRatios.size()); }
    // One gear up or down (through neutral and reverse); false when refused.
    bool gearUp(float forwardSpeed);
    bool gearDown(float forwardSpeed);
    // Reverse and first only engage near standstill; false when refused.
    bool selectGear(int gear, float forwardSpeed);
    bool shifting() const { return shiftTimer_ > 0.0f; }

    bool automatic() const { return settings_.automatic; }
    void setAutomatic(bool on) { settings_.automatic = on; }
    float maxEngineTorque() const { return settings_.maxEngineTorque; }
    void setMaxEngineTorque(float newtonMetres) { settings_.maxEngineTorque = newtonMetres; }
    float topSpeedKmh() const { return settings_.topSpeedKmh; }
    void setTopSpeedKmh(float kmh) { settings_.topSpeedKmh = kmh; }

    float rpm() const { return rpm_; }
    float fuel() const { return fuel_; }
    void setFuel(float level);  // clamped to 0..1

    const DrivetrainSettings& settings() const { return settings_; }

private:
    float ratio(int gear) const;
    float torqueShare(float rpm) const;
    float wheelRpm(float forwardSpeed) const;

    DrivetrainSettings settings_;
    float wheelRadius_;
    bool running_;
    int gear_ = 1;
    float rpm_ = 0.0f;
    float fuel_ = 1.0f;
    float shiftTimer_ = 0.0f;
};

// A raycast vehicle in a PhysicsWorld, owned by it. Inputs are clamped; a
// non-finite input is refused with a warning. With the engine stopped the
// throttle does nothing; brakes always work.
class Vehicle {
public:
    ~Vehicle();
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    BodyId chassis() const;

    void setThrottle(float value);  // 0..1
    float throttle() const;
    void setBrake(float value);     // 0..1
    float brake() const;
    void setSteer(float value);     // -1..1
    float steer() const;

    void startEngine();
    void stopEngine();
    bool engineRunning() const;

    void setMaxEngineTorque(float newtonMetres);
    float maxEngineTorque() const;
    void setTopSpeedKmh(float kmh);
    float topSpeedKmh() const;

    void setAutomatic(bool on);
    bool automatic() const;
    bool gearUp();
    bool gearDown();
    bool selectGear(int gear);  // -1 reverse, 0 neutral, 1..N
    int gear() const;
    float engineRpm() const;

    float speedKmh() const;         // size of the chassis velocity
    float forwardSpeedKmh() const;  // along the chassis' forward axis, negative backing up

    float fuel() const;  // 0..1
    void setFuel(float level);

    int wheelCount() const;
    WheelState wheel(int index) const;

    struct Impl;
    explicit Vehicle(std::unique_ptr<Impl> impl);
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
