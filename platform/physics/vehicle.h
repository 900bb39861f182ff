// The vehicle controls the game drives its buses with: the car controller on
// each bus (engine, pedals, steering, gearbox, tank and turn indicators over a
// raycast vehicle), the package-wide switches, the on-screen control sets of
// the mobile control schemes, the chase and orbit cameras, and colours saved
// under a store key.
#pragma once

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Vehicle;

// Settings shared by every bus of the package.
struct VehiclePackage {
    // On: the gearbox picks forward gears itself. Off: the player shifts with GearUp and GearDown.
    static inline bool automaticGear = true;
    // 0 left and right buttons, 1 tilt, 2 steering wheel.
    static inline int mobileControlScheme = 0;
    // Switches the scheme and every control-scheme component with it; other numbers are refused with a warning.
    static void setMobileController(int scheme);
};

// What an on-screen driving control does.
enum class DrivingControlRole { Throttle, Brake, Left, Right, Wheel };
ENG_ENUM_NAMES(DrivingControlRole, {DrivingControlRole::Throttle, "throttle"}, {DrivingControlRole::Brake, "brake"},
               {DrivingControlRole::Left, "left"}, {DrivingControlRole::Right, "right"},
               {DrivingControlRole::Wheel, "wheel"})

// An on-screen driving control: a pedal or arrow held by a finger, or the
// steering wheel turned to a value. Only controls on active objects count.
class DrivingControl : public Component {
    ENG_COMPONENT(DrivingControl)
public:
    DrivingControlRole role = DrivingControlRole::Throttle;
    bool pressed = false;  // held by a finger now
    float value = 0.f;     // the wheel's turn, -1 full left .. 1 full right

    void Press() { pressed = true; }
    void Release() { pressed = false; }
    void SetValue(float v);

    // Controls on active objects, in the order they were enabled.
    static const std::vector<DrivingControl*>& active();

    void onEnable() override;
    void onDisable() override;
    static void bind(ClassBuilder<DrivingControl>& b);
};

// Shows the on-screen control set of the package's mobile control scheme.
// Every such component follows VehiclePackage::setMobileController.
class MobileControlScheme : public Component {
    ENG_COMPONENT(MobileControlScheme)
public:
    int scheme = 0;          // the scheme shown
    ObjRef buttonControls;   // shown for 0
    ObjRef tiltControls;     // shown for 1
    ObjRef wheelControls;    // shown for 2

    // The package-wide switch (every control-scheme component changes with it).
    void SetScheme(int n) { VehiclePackage::setMobileController(n); }
    // Shows the set of `n` on this component only.
    void show(int n);

    void onEnable() override;
    void onDisable() override;
    static void bind(ClassBuilder<MobileControlScheme>& b);
};

// The car controller of a bus: a raycast vehicle on the Rigidbody of its
// object, with wheel objects (children) placed at the wheel centres; wheels
// ahead of the bus's origin steer, the others drive. The
// inputs are fields the game, the runner and the player's hands write; the
// player's keys ("Horizontal", "Vertical") and on-screen controls write them
// only when they change, so values written by code hold until the player
// moves. Inputs reach the vehicle just before each physics step.
class CarController : public Component, private PhysicsStepListener {
    ENG_COMPONENT(CarController)
public:
    // ---- inputs
    float throttleInput = 0.f;  // 0..1; does nothing with the engine stopped
    float brakeInput = 0.f;     // 0..1; always works
    float steerInput = 0.f;     // -1 full left .. 1 full right
    bool canControl = true;     // the player's hands drive this bus

    // ---- tuning (content, per bus)
    float maxEngineTorque = 1500.f;  // N m
    float topSpeed = 90.f;           // km/h
    float reverseTopSpeed = 20.f;    // km/h
    float maxBrakeTorque = 9000.f;   // N m per wheel at full brake
    float steerAngle = 35.f;         // degrees of the front wheels at full lock
    float steerSpeed = 3.f;          // steer units per second the wheels turn at; 0 turns at once
    float tiltSensitivity = 2.f;     // steer per g of sideways tilt
    std::vector<float> gearRatios{4.2f, 2.6f, 1.7f, 1.2f, 0.9f};
    float finalDrive = 4.5f;
    float fuelPerSecond = 0.002f;    // of a full tank at full throttle
    std::vector<ObjRef> wheels;           // wheel objects, moved to where the wheels are
    float wheelRadius = 0.5f;             // m
    float suspensionRestLength = 0.35f;   // m above the wheel centre
    float suspensionTravel = 0.25f;       // m
    float suspensionStiffness = 40.f;     // per unit of mass, 1/s^2
    float suspensionDamping = 2.5f;       // per unit of mass, 1/s
    float frictionSlip = 2.5f;            // grip as a multiple of the wheel's load
    float rollInfluence = 0.1f;

    // ---- turn indicators
    int indicatorMode = 0;  // 0 off, 1 right, 2 left, 3 all (hazard lights)
    std::vector<ObjRef> leftIndicators;   // lamp objects, active while lit
    std::vector<ObjRef> rightIndicators;
    float indicatorCycle = 0.5f;  // s: lit for the first half of each cycle

    // Engine on or off; the bus starts as the scene says.
    bool engineRunning() const;
    void setEngineRunning(bool on);
    void StartEngine() { setEngineRunning(true); }
    void StopEngine() { setEngineRunning(false); }
    // The package's own tank, 0..1.
    float fuelTank() const;
    void setFuelTank(float level);

    // Gears: -1 reverse, 0 neutral, 1.. forward. Manual shifts are refused while the gearbox is automatic.
    void GearUp();
    void GearDown();
    // Reverse; engages only near standstill.
    void Reverse();
    // The driver's shift down: a gear lower, and from first gear or neutral into reverse.
    void ShiftDown();
    int gear() const;
    void SetIndicator(int mode) { indicatorMode = mode; }

    float speedKmh() const;         // size of the bus's velocity
    float forwardSpeedKmh() const;  // negative backing up
    float engineRpm() const;
    // The raycast vehicle, owned by the world; nullptr until the first physics step with a body.
    Vehicle* vehicle() const;

    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;

    static void bind(ClassBuilder<CarController>& b);

private:
    void beforePhysicsStep(float dt) override;
    void afterPhysicsStep(float dt) override;
    bool makeVehicle();
    void readHands();
    void showIndicators(bool force);
    // "speed" and "gear" are readable by name (scene checks) but not writable.
    void refuseSpeed(float);
    void refuseGear(int);

    bool engineRunning_ = true;
    float fuel_ = 1.f;
    VehicleId vehicle_;
    BodyId chassis_;
    std::uint64_t worldSerial_ = 0;
    float builtSteerDegrees_ = 35.f;
    float steer_ = 0.f;  // the wheels' steer now, following steerInput at steerSpeed
    struct Wheel {
        ObjRef object;
        Quat rest{1.f, 0.f, 0.f, 0.f};  // its turn in the bus's frame
    };
    std::vector<Wheel> wheels_;
    bool warnedNoBody_ = false;
    // The player's hands as last read, so that only their changes are written.
    float handThrottle_ = 0.f;
    float handBrake_ = 0.f;
    float handSteer_ = 0.f;
    int shownMode_ = -1;
    double modeSince_ = 0.0;
    bool leftLit_ = false;
    bool rightLit_ = false;
};

// The mission camera behind the bus: it keeps `distance` behind and `height`
// above its target, looks at a point `lookAhead` in front of it (so that the
// road ahead shows over the bus), and follows with a smooth lag.
class ChaseCamera : public Component {
    ENG_COMPONENT(ChaseCamera)
public:
    ObjRef target;
    float distance = 10.f;   // m behind, along the target's heading
    float height = 4.f;      // m above
    float lookHeight = 1.5f; // m above the target's origin that the camera looks at
    float lookAhead = 0.f;   // m ahead of the target, along its heading, that the camera looks at
    float smoothing = 6.f;   // 1/s; 0 follows rigidly

    void setTarget(ObjRef t) { target = t; }
    // Jumps to the place behind the target at once.
    void snap();

    void onEnable() override { placed_ = false; }
    void lateUpdate() override;
    static void bind(ClassBuilder<ChaseCamera>& b);

private:
    bool placed_ = false;
    ObjRef placedFor_;
    Vec3 heading_{0.f, 0.f, 1.f};
};

// The garage camera: it circles its target at `distance`, turned by a finger
// (or the mouse) dragged across the screen.
class OrbitCamera : public Component {
    ENG_COMPONENT(OrbitCamera)
public:
    ObjRef target;
    float distance = 8.f;     // m
    float yaw = 0.f;          // degrees about the vertical, 0 looks along +Z
    float pitch = 15.f;       // degrees above the horizon
    float minPitch = 0.f;
    float maxPitch = 60.f;
    float dragSpeed = 0.2f;   // degrees per pixel of drag
    float autoRotate = 0.f;   // degrees per second while nothing drags

    void lateUpdate() override;
    static void bind(ClassBuilder<OrbitCamera>& b);

private:
    Vec2 lastMouse_{0.f};
};

// Saves a colour under a store key as its four floats (red, green, blue, alpha).
void saveColor(std::string_view key, Color c);
// The colour saved under the key; (0, 0, 0, 0) for a key never saved or holding something else.
Color loadColor(std::string_view key);

}  // namespace eng
