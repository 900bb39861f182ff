// The car controller, the package-wide switches and the on-screen control sets.
#include "platform/physics/vehicle.h"

#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/vehicle_dynamics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace eng {

// Keeps two lists of enabled on-screen components, one of driving controls and one of control
// schemes, which components join in onEnable and leave in onDisable. The car controller reads
// keys, listed controls and tilt in fixedUpdate and turns them into pedal and steer inputs. Before
// a physics step it builds the raycast vehicle if needed and hands those inputs over; after the
// step it copies fuel and wheel poses back. The vehicle belongs to the physics world, so the
// controller holds an id and keeps its own engine and fuel values for when no vehicle exists.
ENG_REGISTER(DrivingControl)
ENG_REGISTER(MobileControlScheme)
ENG_REGISTER(CarController)

namespace {

// A function-local static is built on first use, so the list is ready whatever order static
// objects are initialised in. It holds plain pointers, which stay valid because a control takes
// itself out in onDisable.
std::vector<DrivingControl*>& drivingControls() {
    static std::vector<DrivingControl*> list;
    return list;
}

std::vector<MobileControlScheme*>& controlSchemes() {
    static std::vector<MobileControlScheme*> list;
    return list;
}

template <class T>
void forget(std::vector<T*>& list, T* item) {
    // std::remove moves the kept items forward in their order and erase cuts off the tail; an item
    // that is not listed leaves the list as it was.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void setActive(const std::vector<ObjRef>& objects, bool on) {
    for (const ObjRef& r : objects) {
        if (SceneObject* o = r.get()) o->setActive(on);
    }
}

}  // namespace

// ---------------------------------------------------------------- package switches

void VehiclePackage::setMobileController(int scheme) {
    if (scheme < 0 || scheme > 2) {
        log::warning("vehicle: no mobile control scheme " + std::to_string(scheme) +
                     " (0 buttons, 1 tilt, 2 steering wheel)");
        return;
    }
    // Stored before the components are shown, so one that gets enabled during the loop reads the
    // new scheme in its own onEnable.
    mobileControlScheme = scheme;
    // A copy: showing a set may enable or disable other control-scheme components.
    const std::vector<MobileControlScheme*> all = controlSchemes();
    for (MobileControlScheme* c : all) {
        // An earlier show in this loop may have disabled this component and taken it off the live
        // list, so the copied pointer is used only if it is still listed there.
        if (std::find(controlSchemes().begin(), controlSchemes().end(), c) != controlSchemes().end()) c->show(scheme);
    }
}

// ---------------------------------------------------------------- on-screen controls

void DrivingControl::bind(ClassBuilder<DrivingControl>& b) {
    b.field("role", &DrivingControl::role)
        .field("pressed", &DrivingControl::pressed)
        .field("value", &DrivingControl::value)
        .op("Press", &DrivingControl::Press)
        .op("Release", &DrivingControl::Release)
        .op("SetValue", &DrivingControl::SetValue);
}

void DrivingControl::SetValue(float v) {
    // Clamping does not catch NaN, since every comparison with it is false, so it is refused here
    // and the last good value stays.
    if (!std::isfinite(v)) {
        log::warning("vehicle: refused a non-finite steering wheel value on \"" + object().path() + "\"");
        return;
    }
    value = std::clamp(v, -1.f, 1.f);
}

const std::vector<DrivingControl*>& DrivingControl::active() { return drivingControls(); }

void DrivingControl::onEnable() { drivingControls().push_back(this); }

void DrivingControl::onDisable() {
    // A control that disappears under a finger is no longer held.
    pressed = false;
    // Taken off the list here, so readHands no longer counts this control.
    forget(drivingControls(), this);
}

void MobileControlScheme::bind(ClassBuilder<MobileControlScheme>& b) {
    b.field("scheme", &MobileControlScheme::scheme)
        .field("buttonControls", &MobileControlScheme::buttonControls)
        .field("tiltControls", &MobileControlScheme::tiltControls)
        .field("wheelControls", &MobileControlScheme::wheelControls)
        .op("SetScheme", &MobileControlScheme::SetScheme);
}

// At most one scheme matches n, so showing one set hides the others; a set with no object is
// skipped. The package-wide value is left alone.
void MobileControlScheme::show(int n) {
    scheme = n;
    if (SceneObject* o = buttonControls.get()) o->setActive(n == 0);
    if (SceneObject* o = tiltControls.get()) o->setActive(n == 1);
    if (SceneObject* o = wheelControls.get()) o->setActive(n == 2);
}

void MobileControlScheme::onEnable() {
    controlSchemes().push_back(this);
    // Catches up with a scheme chosen while this component was disabled, when it was not on the
    // list.
    show(VehiclePackage::mobileControlScheme);
}

void MobileControlScheme::onDisable() { forget(controlSchemes(), this); }

// ---------------------------------------------------------------- car controller

void CarController::bind(ClassBuilder<CarController>& b) {
    b.field("throttleInput", &CarController::throttleInput)
        .field("brakeInput", &CarController::brakeInput)
        .field("steerInput", &CarController::steerInput)
        .field("canControl", &CarController::canControl)
        .property("engineRunning", &CarController::engineRunning, &CarController::setEngineRunning)
        .property("fuelTank", &CarController::fuelTank, &CarController::setFuelTank)
        .property("speed", &CarController::speedKmh, &CarController::refuseSpeed)
        .property("gear", &CarController::gear, &CarController::refuseGear)
        .field("maxEngineTorque", &CarController::maxEngineTorque)
        .field("topSpeed", &CarController::topSpeed)
        .field("reverseTopSpeed", &CarController::reverseTopSpeed)
        .field("maxBrakeTorque", &CarController::maxBrakeTorque)
        .field("steerAngle", &CarController::steerAngle)
        .field("steerSpeed", &CarController::steerSpeed)
        .field("tiltSensitivity", &CarController::tiltSensitivity)
        .field("gearRatios", &CarController::gearRatios)
        .field("finalDrive", &CarController::finalDrive)
        .field("fuelPerSecond", &CarController::fuelPerSecond)
        .field("wheels", &CarController::wheels)
        .field("wheelRadius", &CarController::wheelRadius)
        .field("suspensionRestLength", &CarController::suspensionRestLength)
        .field("suspensionTravel", &CarController::suspensionTravel)
        .field("suspensionStiffness", &CarController::suspensionStiffness)
        .field("suspensionDamping", &CarController::suspensionDamping)
        .field("frictionSlip", &CarController::frictionSlip)
        .field("rollInfluence", &CarController::rollInfluence)
        .field("indicatorMode", &CarController::indicatorMode)
        .field("leftIndicators", &CarController::leftIndicators)
        .field("rightIndicators", &CarController::rightIndicators)
        .field("indicatorCycle", &CarController::indicatorCycle)
        .op("StartEngine", &CarController::StartEngine)
        .op("StopEngine", &CarController::StopEngine)
        .op("GearUp", &CarController::GearUp)
        .op("GearDown", &CarController::GearDown)
        .op("ShiftDown", &CarController::ShiftDown)
        .op("Reverse", &CarController::Reverse)
        .op("SetIndicator", &CarController::SetIndicator);
}

void CarController::refuseSpeed(float) { log::warning("vehicle: CarController.speed is read-only"); }
void CarController::refuseGear(int) { log::warning("vehicle: CarController.gear is read-only; use GearUp, GearDown or Reverse"); }

Vehicle* CarController::vehicle() const {
    PhysicsService& s = PhysicsService::get();
    // An id means something only in the world that issued it. If the world has gone or been
    // replaced, the serial no longer matches and the result is null, which makes makeVehicle build
    // again.
    if (vehicle_.empty() || !s.hasWorld() || s.serial() != worldSerial_) return nullptr;
    return s.world().vehicle(vehicle_);
}

bool CarController::engineRunning() const {
    const Vehicle* v = vehicle();
    return v ? v->engineRunning() : engineRunning_;
}

void CarController::setEngineRunning(bool on) {
    // Remembered even without a vehicle: makeVehicle starts the drivetrain with this value, and
    // beforePhysicsStep applies it again whenever the vehicle's state differs.
    engineRunning_ = on;
    if (Vehicle* v = vehicle()) {
        if (on) {
            v->startEngine();
        } else {
            v->stopEngine();
        }
    }
}

float CarController::fuelTank() const {
    const Vehicle* v = vehicle();
    return v ? v->fuel() : fuel_;
}

void CarController::setFuelTank(float level) {
    if (!std::isfinite(level)) {
        log::warning("vehicle: refused a non-finite fuel level on \"" + object().path() + "\"");
        return;
    }
    // The kept copy fills the tank of a vehicle built later; a live one gets the level at once. A
    // level of 1.5 is stored as 1.
    fuel_ = std::clamp(level, 0.f, 1.f);
    if (Vehicle* v = vehicle()) v->setFuel(fuel_);
}

void CarController::GearUp() {
    if (Vehicle* v = vehicle()) v->gearUp();
}

void CarController::GearDown() {
    if (Vehicle* v = vehicle()) v->gearDown();
}

void CarController::Reverse() {
    if (Vehicle* v = vehicle()) v->selectGear(-1);
}

// From gear 3 this asks for 2, while from 1, 0 or -1 it asks for reverse. Without a vehicle gear()
// reports 1, and the resulting call to Reverse does nothing.
void CarController::ShiftDown() { gear() <= 1 ? Reverse() : GearDown(); }

int CarController::gear() const {
    const Vehicle* v = vehicle();
    return v ? v->gear() : 1;
}

float CarController::speedKmh() const {
    const Vehicle* v = vehicle();
    return v ? v->speedKmh() : 0.f;
}

float CarController::forwardSpeedKmh() const {
    const Vehicle* v = vehicle();
    return v ? v->forwardSpeedKmh() : 0.f;
}

float CarController::engineRpm() const {
    const Vehicle* v = vehicle();
    return v ? v->engineRpm() : 0.f;
}

void CarController::onEnable() {
    addPhysicsStepListener(this);
    // No valid mode equals -1, so the forced call below sees a new mode and restarts the blink
    // clock.
    shownMode_ = -1;
    showIndicators(true);
}

void CarController::onDisable() {
    removePhysicsStepListener(this);
    if (vehicle()) {
        // The level must be read before the vehicle is destroyed, so that the next one built
        // starts with the same fuel. Nothing is destroyed when the world has already changed, as
        // vehicle() is then null.
        fuel_ = fuelTank();
        physicsWorld().destroyVehicle(vehicle_);
    }
    vehicle_ = {};
}

// Returns true when a vehicle stands on the current body, building one if necessary. It runs
// before each physics step, so a Rigidbody that gets its body late, or gets another one, is picked
// up then. Wheel layout, suspension and gear ratios are read only while building.
bool CarController::makeVehicle() {
    auto* rb = object().getComponent<Rigidbody>();
    if (!rb || !rb->hasBody()) {
        if (!warnedNoBody_) {
            log::warning("vehicle: the CarController on \"" + object().path() + "\" needs a Rigidbody on its object");
            warnedNoBody_ = true;
        }
        return false;
    }
    // The common case on each step: the vehicle is alive and its chassis is still the body of this
    // Rigidbody.
    if (vehicle() && chassis_ == rb->bodyId()) return true;

    VehicleSettings s;
    wheels_.clear();
    const Quat busRotation = transform().rotation();
    for (const ObjRef& r : wheels) {
        SceneObject* o = r.get();
        if (!o) continue;
        Vec3 p;
        Quat q;
        // Both branches give the wheel's pose in the bus's frame. An object outside the bus's
        // hierarchy has its world offset and rotation turned back by the inverse of the bus's
        // rotation.
        if (o->isDescendantOf(&object())) {
            framePose(*o, &object(), Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f), p, q);
        } else {
            p = glm::inverse(busRotation) * (o->transform.position() - transform().position());
            q = glm::inverse(busRotation) * o->transform.rotation();
        }
        // A wheel exactly at z = 0 counts as a rear one, so it drives and does not steer.
        const bool front = p.z > 0.f;
        WheelSettings w;
        // The wheel object marks the wheel centre, while the settings take a point one rest length
        // higher: a centre at y = 0.5 with a rest length of 0.35 gives 0.85.
        w.position = p + Vec3(0.f, suspensionRestLength, 0.f);
        w.radius = wheelRadius;
        w.suspensionRestLength = suspensionRestLength;
        w.suspensionTravel = suspensionTravel;
        w.suspensionStiffness = suspensionStiffness;
        w.dampingCompression = suspensionDamping;
        // Rebound is damped more strongly than compression: 2.5 on the way in becomes 3.5 on the
        // way out.
        w.dampingRelaxation = suspensionDamping * 1.4f;
        w.frictionSlip = frictionSlip;
        w.rollInfluence = rollInfluence;
        w.steer = front;
        w.drive = !front;
        w.brake = true;
        s.wheels.push_back(w);
        // Pushed together with the settings, and null references are skipped for both, so index i
        // names the same wheel here and in the vehicle. afterPhysicsStep relies on this.
        wheels_.push_back({r, q});
    }
    if (s.wheels.empty()) {
        if (!warnedNoBody_) {
            log::warning("vehicle: the CarController on \"" + object().path() + "\" has no wheel objects");
            warnedNoBody_ = true;
        }
        return false;
    }
    DrivetrainSettings& d = s.drivetrain;
    d.maxEngineTorque = std::max(0.f, maxEngineTorque);
    // An empty list keeps the drivetrain's default ratios.
    if (!gearRatios.empty()) d.gearRatios = gearRatios;
    d.finalDrive = finalDrive;
    d.automatic = VehiclePackage::automaticGear;
    d.topSpeedKmh = topSpeed;
    d.reverseTopSpeedKmh = reverseTopSpeed;
    d.fuelPerSecond = fuelPerSecond;
    d.engineRunningAtStart = engineRunning_;
    // The lock the vehicle is built with is kept because beforePhysicsStep divides by it; the
    // minimum of 1 degree keeps the divisor above zero.
    builtSteerDegrees_ = std::max(1.f, steerAngle);
    s.maxSteerDegrees = builtSteerDegrees_;
    s.maxBrakeTorque = maxBrakeTorque;

    PhysicsService& service = PhysicsService::get();
    vehicle_ = service.world().createVehicle(rb->bodyId(), s);
    // Must be recorded before vehicle() is called below, which compares this serial with the
    // current one.
    worldSerial_ = service.serial();
    chassis_ = rb->bodyId();
    Vehicle* v = vehicle();
    if (!v) return false;
    v->setFuel(fuel_);
    steer_ = 0.f;
    return true;
}

void CarController::fixedUpdate() {
    // With control taken away the inputs are not reset; they keep the values last written to them.
    if (canControl) readHands();
}

// Merges all hand input into one throttle, brake and steer, lets the automatic gearbox reinterpret
// the pedals, then writes out only what changed since the last read.
void CarController::readHands() {
    const float vertical = input::axis("Vertical");
    float throttle = std::max(0.f, vertical);
    float brake = std::max(0.f, -vertical);
    float steer = input::axis("Horizontal");
    for (DrivingControl* c : DrivingControl::active()) {
        switch (c->role) {
            // A held pedal overrides the axis with full travel, and a released one leaves the axis
            // value alone. Steering adds up instead, so left and right held together cancel out.
            case DrivingControlRole::Throttle: throttle = c->pressed ? 1.f : throttle; break;
            case DrivingControlRole::Brake: brake = c->pressed ? 1.f : brake; break;
            case DrivingControlRole::Left: steer -= c->pressed ? 1.f : 0.f; break;
            case DrivingControlRole::Right: steer += c->pressed ? 1.f : 0.f; break;
            case DrivingControlRole::Wheel: steer += c->value; break;
        }
    }
    if (VehiclePackage::mobileControlScheme == 1) {
        // Tilt is limited before it is added: a reading of 0.25 at sensitivity 2 adds 0.5 to the
        // steer.
        steer += std::clamp(input::acceleration().x * tiltSensitivity, -1.f, 1.f);
    }
    steer = std::clamp(steer, -1.f, 1.f);

    // With the automatic gearbox, holding the brake at a standstill backs up and
    // the throttle drives forward again once the bus has stopped rolling back.
    Vehicle* v = vehicle();
    if (v && VehiclePackage::automaticGear) {
        const float kmh = v->forwardSpeedKmh();
        if (v->gear() == -1) {
            if (throttle > 0.f) {
                // Still rolling back faster than 1 km/h, the throttle acts as a brake: at -5 km/h
                // a throttle of 1 becomes brake 1 and throttle 0. From -1 km/h upward first gear
                // is requested and the throttle passes through.
                if (kmh < -1.f) {
                    brake = std::max(brake, throttle);
                    throttle = 0.f;
                } else {
                    v->selectGear(1);
                }
            } else if (brake > 0.f) {
                // In reverse the brake pedal is what drives the bus, so it is passed on as
                // throttle.
                throttle = brake;
                brake = 0.f;
            }
        } else if (brake > 0.f && throttle == 0.f && std::fabs(kmh) < 1.f && v->selectGear(-1)) {
            throttle = brake;
            brake = 0.f;
        }
    }

    // Compared with the last hand reading, not with the input itself. If code sets throttleInput
    // to 0.5 while no key is held, the hand value stays 0 and the 0.5 holds; pressing a key then
    // overwrites it.
    if (throttle != handThrottle_) throttleInput = handThrottle_ = throttle;
    if (brake != handBrake_) brakeInput = handBrake_ = brake;
    if (steer != handSteer_) steerInput = handSteer_ = steer;
}

void CarController::beforePhysicsStep(float dt) {
    if (!makeVehicle()) return;
    Vehicle* v = vehicle();
    // The zero is written back to the field, so one bad write gives one warning rather than one
    // per step.
    auto clean = [&](float& value, const char* name) {
        if (std::isfinite(value)) return;
        log::warning(std::string("vehicle: refused a non-finite ") + name + " on \"" + object().path() + "\"");
        value = 0.f;
    };
    clean(throttleInput, "throttle input");
    clean(brakeInput, "brake input");
    clean(steerInput, "steer input");
    clean(maxEngineTorque, "engine torque");
    clean(topSpeed, "top speed");
    clean(steerAngle, "steer angle");

    // These settings are sent on every step, so changing them takes effect without building the
    // vehicle again.
    v->setAutomatic(VehiclePackage::automaticGear);
    v->setMaxEngineTorque(maxEngineTorque);
    v->setTopSpeedKmh(topSpeed);
    if (v->engineRunning() != engineRunning_) setEngineRunning(engineRunning_);
    const float wanted = std::clamp(steerInput, -1.f, 1.f);
    // At a steerSpeed of 3 and a step of 0.02 s the steer moves by at most 0.06, so centre to full
    // lock takes about a third of a second.
    steer_ = steerSpeed > 0.f ? moveTowards(steer_, wanted, steerSpeed * dt) : wanted;
    // Rescales to the lock used at build time. Built at 35 degrees, a steerAngle of 17.5 sends 0.5
    // at full steer; 70 is clamped to 1, so the built lock stays the limit.
    v->setSteer(std::clamp(steer_ * steerAngle / builtSteerDegrees_, -1.f, 1.f));
    v->setThrottle(std::clamp(throttleInput, 0.f, 1.f));
    v->setBrake(std::clamp(brakeInput, 0.f, 1.f));
}

void CarController::afterPhysicsStep(float) {
    Vehicle* v = vehicle();
    if (!v) return;
    fuel_ = v->fuel();
    const int n = std::min(v->wheelCount(), static_cast<int>(wheels_.size()));
    for (int i = 0; i < n; ++i) {
        SceneObject* o = wheels_[static_cast<size_t>(i)].object.get();
        if (!o) continue;
        const WheelState w = v->wheel(i);
        o->transform.setPosition(w.position);
        // The rest turn is applied first and the vehicle's wheel rotation after it, which keeps
        // the way the wheel model was turned in the scene.
        o->transform.setRotation(w.rotation * wheels_[static_cast<size_t>(i)].rest);
    }
}

void CarController::update() { showIndicators(false); }

void CarController::showIndicators(bool force) {
    // Numbers outside 0 to 3 count as off.
    const int mode = indicatorMode >= 0 && indicatorMode <= 3 ? indicatorMode : 0;
    const double now = engine().time();
    if (mode != shownMode_) {
        shownMode_ = mode;
        // The cycle restarts with the mode, so lamps light at once instead of joining halfway
        // through a dark half.
        modeSince_ = now;
        force = true;
    }
    // The cycle is tested before fmod, which would give NaN for a zero divisor. With a cycle of
    // 0.5 s the lamps are lit for 0.25 s and dark for 0.25 s.
    const bool lit = mode != 0 && indicatorCycle > 0.f &&
                     std::fmod(now - modeSince_, static_cast<double>(indicatorCycle)) < indicatorCycle * 0.5;
    const bool left = lit && (mode == 2 || mode == 3);
    const bool right = lit && (mode == 1 || mode == 3);
    // Lamp objects are switched only when their state flips, or when forced after enabling or a
    // mode change, not on every frame.
    if (force || left != leftLit_) setActive(leftIndicators, left);
    if (force || right != rightLit_) setActive(rightIndicators, right);
    leftLit_ = left;
    rightLit_ = right;
}

}  // namespace eng
