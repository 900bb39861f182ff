/*
 * Turns throttle, brake, steer and gear requests into wheel forces on a rigid chassis body. The
 * drivetrain works out engine speed, gear, fuel and one drive force from road speed and throttle.
 * The vehicle then splits that force over its driven wheels, adds brakes and steering, and lets
 * Bullet's raycast vehicle push the chassis. Throttle, brake and steer are only stored when set
 * and take effect at the next substep, which has to run ahead of the solver step. Vehicle and body
 * records refer to each other by slot, so creating or destroying a vehicle updates both sides.
 */
#include "platform/physics/vehicle_dynamics.h"

#include "platform/core/log.h"
#include "platform/physics/internal/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace eng {
namespace {

constexpr float kGravity = 9.81f;

bool finite(float v) { return std::isfinite(v); }

}  // namespace

// ---------------------------------------------------------------- drivetrain

Drivetrain::Drivetrain(const DrivetrainSettings& settings, float wheelRadius)
    : settings_(settings), wheelRadius_(wheelRadius > 0.0f ? wheelRadius : 0.5f),
      running_(settings.engineRunningAtStart) {
    // Keeps at least one forward gear, since gear_ starts at 1 and ratio() would otherwise index
    // one before the start of an empty list.
    if (settings_.gearRatios.empty()) settings_.gearRatios.push_back(1.0f);
    rpm_ = running_ ? settings_.idleRpm : 0.0f;
}

// Gives the size of the reduction only; update() applies the sign for reverse. A gear above the
// last one reads as the last.
float Drivetrain::ratio(int gear) const {
    if (gear < 0) return settings_.reverseRatio;
    if (gear == 0) return 0.0f;
    return settings_.gearRatios[static_cast<std::size_t>(std::min(gear, forwardGearCount()) - 1)];
}

// Share of the peak torque at an engine speed: rising from idle to the peak, falling towards the limit.
float Drivetrain::torqueShare(float rpm) const {
    const DrivetrainSettings& s = settings_;
    if (rpm >= s.maxRpm) return 0.0f;
    if (rpm <= s.peakTorqueRpm) {
        // The floor of 1 rpm avoids dividing by zero when idle and peak coincide. With the default
        // settings 800 rpm gives 0.6, 1100 gives 0.8 and 1400 gives 1.0.
        float span = std::max(1.0f, s.peakTorqueRpm - s.idleRpm);
        float t = std::clamp((rpm - s.idleRpm) / span, 0.0f, 1.0f);
        return 0.6f + 0.4f * t;
    }
    float span = std::max(1.0f, s.maxRpm - s.peakTorqueRpm);
    // With the defaults 2000 rpm is halfway from 1400 to 2600, so the share is 0.85; it nears 0.7
    // just below the limit and drops to 0 at it.
    float t = std::clamp((rpm - s.peakTorqueRpm) / span, 0.0f, 1.0f);
    return 1.0f - 0.3f * t;
}

float Drivetrain::wheelRpm(float forwardSpeed) const {
    return std::abs(forwardSpeed) / wheelRadius_ * 60.0f / (2.0f * std::numbers::pi_v<float>);
}

Drivetrain::Output Drivetrain::update(float forwardSpeed, float throttle, float seconds) {
    const DrivetrainSettings& s = settings_;
    Output out;
    // Counted down before the engine check, so a gear change also runs out while the engine is
    // off.
    shiftTimer_ = std::max(0.0f, shiftTimer_ - seconds);
    if (!running_) {
        rpm_ = 0.0f;
        return out;
    }
    // In neutral the throttle sets the revs: 800 to 2600 rpm at full throttle gives 2420. In gear
    // they follow the road speed and never fall below idle, so the engine can't stall.
    auto engineSpeed = [&] {
        if (gear_ == 0) return s.idleRpm + throttle * (s.maxRpm - s.idleRpm) * 0.9f;
        return std::max(s.idleRpm, wheelRpm(forwardSpeed) * ratio(gear_) * s.finalDrive);
    };
    rpm_ = engineSpeed();
    // Waiting for the running shift limits the gearbox to one step per shiftSeconds. The gap
    // between the two thresholds stops it hunting: going from first to second at 2200 rpm lands
    // near 1362, still above the 1100 that would shift back.
    if (s.automatic && gear_ >= 1 && !shifting()) {
        if (rpm_ > s.shiftUpRpm && gear_ < forwardGearCount()) {
            ++gear_;
            shiftTimer_ = s.shiftSeconds;
        } else if (rpm_ < s.shiftDownRpm && gear_ > 1) {
            --gear_;
            shiftTimer_ = s.shiftSeconds;
        }
        // The gear may just have changed, and the torque and limit checks below need the speed in
        // the new one.
        rpm_ = engineSpeed();
    }
    // Fuel burns with the throttle even in neutral or during a shift, and idling costs nothing. At
    // the default rate a full tank lasts 500 seconds of full throttle.
    if (throttle > 0.0f) fuel_ = std::max(0.0f, fuel_ - s.fuelPerSecond * throttle * seconds);

    bool dry = s.emptyTankStopsDrive && fuel_ <= 0.0f;
    if (gear_ == 0 || shifting() || throttle <= 0.0f || dry || rpm_ >= s.maxRpm) return out;

    float torque = s.maxEngineTorque * torqueShare(rpm_) * throttle;
    // Gearing multiplies the torque and the wheel radius turns it into a force. The default 1500 N
    // m at peak rpm in first gear gives 1500 * 4.2 * 4.5 * 0.85 / 0.5, about 48 kN.
    float force = torque * ratio(gear_) * s.finalDrive * s.efficiency / wheelRadius_;
    // Fade the drive out over the last few km/h below the top speed of the direction driven.
    float direction = gear_ > 0 ? 1.0f : -1.0f;
    // Speed along the driven direction, so it is negative while rolling against the gear and the
    // full force stays available. At 88.5 km/h with a limit of 90 half the force is left.
    float kmh = forwardSpeed * direction * 3.6f;
    float limit = gear_ > 0 ? s.topSpeedKmh : s.reverseTopSpeedKmh;
    force *= std::clamp((limit - kmh) / 3.0f, 0.0f, 1.0f);
    out.driveForce = force * direction;
    return out;
}

void Drivetrain::startEngine() {
    // Starting a running engine must not throw its revs back to idle.
    if (running_) return;
    running_ = true;
    rpm_ = settings_.idleRpm;
}

void Drivetrain::stopEngine() {
    running_ = false;
    rpm_ = 0.0f;
}

bool Drivetrain::selectGear(int gear, float forwardSpeed) {
    if (gear < -1 || gear > forwardGearCount()) return false;
    // Success without touching the timer, so asking again for the current gear doesn't cut the
    // drive.
    if (gear == gear_) return true;
    float kmh = forwardSpeed * 3.6f;
    // Only rolling the opposite way blocks a change: reverse is refused while moving forward too
    // fast, and the next check refuses forward gears from neutral or reverse while rolling back
    // too fast.
    if (gear < 0 && kmh > settings_.maxGearChangeKmh) return false;
    if (gear > 0 && gear_ <= 0 && kmh < -settings_.maxGearChangeKmh) return false;
    // Has to be read before gear_ is overwritten. Going into or out of neutral takes effect at
    // once and clears a running shift.
    bool changesRatio = gear_ != 0 && gear != 0;
    gear_ = gear;
    shiftTimer_ = changesRatio ? settings_.shiftSeconds : 0.0f;
    return true;
}

bool Drivetrain::gearUp(float forwardSpeed) {
    if (gear_ >= 1 && settings_.automatic) return false;  // the gearbox picks forward gears itself
    if (gear_ >= forwardGearCount()) return false;
    return selectGear(gear_ + 1, forwardSpeed);
}

// In automatic mode a forward gear goes straight to neutral, whichever it is; the next call down
// then selects reverse.
bool Drivetrain::gearDown(float forwardSpeed) {
    if (gear_ <= -1) return false;
    if (gear_ >= 1 && settings_.automatic) return selectGear(0, forwardSpeed);
    return selectGear(gear_ - 1, forwardSpeed);
}

void Drivetrain::setFuel(float level) { fuel_ = std::clamp(level, 0.0f, 1.0f); }

// ---------------------------------------------------------------- Bullet side

namespace {

// Wheel rays that stand on solid colliders of the ground layers and never on the chassis itself.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(const PhysicsWorld::Impl& w, std::uint32_t chassis, std::uint32_t mask) : world_(w) {
        filter_.layerMask = mask;
        filter_.ignoreTriggers = true;
        filter_.ignoreBody = chassis;
    }
    // Bullet takes a null result as no ground and otherwise only tests the pointer, so the
    // collider's address serves as a marker. The fraction runs along from-to and gives Bullet the
    // suspension length.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        SweepHit hit;
        if (!world_.castWheelRay(from, to, filter_, hit)) return nullptr;
        result.m_hitPointInWorld = toBt(hit.point);
        result.m_hitNormalInWorld = toBt(hit.normal);
        result.m_distFraction = hit.fraction;
        return const_cast<ColliderRec*>(&world_.colliders.items[hit.collider]);
    }

private:
    const PhysicsWorld::Impl& world_;
    QueryFilter filter_;
};

// The drivetrain knows a single radius, so differing driven wheels are averaged: 0.5 and 0.6 give
// 0.55. The fallback avoids dividing by zero when no wheel is driven.
float averageDrivenRadius(const VehicleSettings& s) {
    float sum = 0.0f;
    int n = 0;
    for (const WheelSettings& w : s.wheels) {
        if (!w.drive) continue;
        sum += w.radius;
        ++n;
    }
    return n > 0 ? sum / static_cast<float>(n) : 0.5f;
}

}  // namespace

Vehicle::Impl::Impl(PhysicsWorld::Impl* w, std::uint32_t chassisSlot, const VehicleSettings& s)
    : world(w), chassis(chassisSlot), settings(s), drivetrain(s.drivetrain, averageDrivenRadius(s)) {
    // Bullet's vehicle keeps this raw pointer and the one to the raycaster, so both must outlive
    // it.
    btRigidBody* body = w->bodies.items[chassisSlot].rigidBody.get();
    raycaster = std::make_unique<WheelRaycaster>(*w, chassisSlot, s.groundMask);
    btRaycastVehicle::btVehicleTuning tuning;
    bullet = std::make_unique<btRaycastVehicle>(tuning, body, raycaster.get());
    // Right, up and forward are the X, Y and Z axes, matching the column that forwardSpeed()
    // reads.
    bullet->setCoordinateSystem(0, 1, 2);
    float mass = w->bodies.items[chassisSlot].mass;
    for (const WheelSettings& ws : settings.wheels) {
        // The last argument is just Bullet's front-wheel flag; the steering angle itself is set in
        // beforeSubstep().
        btWheelInfo& info = bullet->addWheel(toBt(ws.position), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                             ws.suspensionRestLength, ws.radius, tuning, ws.steer);
        info.m_suspensionStiffness = ws.suspensionStiffness;
        info.m_wheelsDampingCompression = ws.dampingCompression;
        info.m_wheelsDampingRelaxation = ws.dampingRelaxation;
        info.m_frictionSlip = ws.frictionSlip;
        info.m_rollInfluence = ws.rollInfluence;
        // Bullet wants centimetres here: 0.25 m becomes 25.
        info.m_maxSuspensionTravelCm = ws.suspensionTravel * 100.0f;
        // Bullet's stock cap (6 kN) would drop a bus on its bump stops.
        info.m_maxSuspensionForce = mass * kGravity * 20.0f;
    }
    // Puts the springs at rest length, so wheel() has a usable suspension length before the first
    // substep.
    bullet->resetSuspension();
}

Vehicle::Impl::~Impl() = default;

// Projects the velocity on the chassis' own Z axis, so sliding sideways counts for nothing and
// backing up is negative.
float Vehicle::Impl::forwardSpeed() const {
    const btRigidBody& rb = *world->bodies.items[chassis].rigidBody;
    btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
    return rb.getLinearVelocity().dot(forward);
}

void Vehicle::Impl::beforeSubstep(float h) {
    BodyRec& b = world->bodies.items[chassis];
    // Bullet's vehicle divides by the chassis mass; a kinematic chassis sits the vehicle out.
    if (b.kind != BodyKind::Dynamic) return;

    float speed = forwardSpeed();
    Drivetrain::Output out = drivetrain.update(speed, throttle, h);
    // Done after the update, so the engine still revs, shifts and burns fuel while braking.
    if (brake > 0.0f) out.driveForce = 0.0f;  // the brake wins over the throttle

    int driven = 0;
    for (const WheelSettings& ws : settings.wheels) driven += ws.drive ? 1 : 0;
    const int wheels = static_cast<int>(settings.wheels.size());
    // Spread evenly over the wheels: 0.015 of a 10,000 kg chassis' weight on four wheels is about
    // 368 N per wheel.
    const float rolling = settings.rollingResistance * b.mass * kGravity / static_cast<float>(std::max(1, wheels));
    const float steerRadians = glm::radians(settings.maxSteerDegrees) * steer;
    for (int i = 0; i < wheels; ++i) {
        const WheelSettings& ws = settings.wheels[static_cast<std::size_t>(i)];
        float engine = ws.drive && driven > 0 ? out.driveForce / static_cast<float>(driven) : 0.0f;
        // Bullet holds on to the last force set for a wheel, so zero has to be written too or an
        // old push would go on.
        bullet->applyEngineForce(engine, i);
        // Dividing torque by radius gives a force: 9000 N m on a 0.5 m wheel is 18,000 N, or an
        // impulse of 300 N s in a step of 1/60 s.
        float brakeForce = rolling + (ws.brake ? brake * settings.maxBrakeTorque / ws.radius : 0.0f);
        // Bullet reads the brake as the largest rolling impulse of one step.
        bullet->setBrake(brakeForce * h, i);
        bullet->setSteeringValue(ws.steer ? steerRadians : 0.0f, i);
    }
    // The wheels push before the solver step rather than after it (as a Bullet action would), so
    // gravity and the springs cancel within one step and a parked bus reads a speed of zero.
    bullet->updateVehicle(h);
}

// ---------------------------------------------------------------- Vehicle

Vehicle::Vehicle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the header only declares Impl, and unique_ptr needs the full type to delete
// it.
Vehicle::~Vehicle() = default;

BodyId Vehicle::chassis() const { return impl_->world->bodyHandle(impl_->chassis); }

namespace {
// Has to come before the clamp, since std::clamp passes NaN through. On refusal the setters keep
// the previous value.
bool acceptInput(float value, const char* what) {
    if (finite(value)) return true;
    log::warning(std::string("vehicle: refused a non-finite ") + what);
    return false;
}
}  // namespace

void Vehicle::setThrottle(float v) {
    if (acceptInput(v, "throttle")) impl_->throttle = std::clamp(v, 0.0f, 1.0f);
}
float Vehicle::throttle() const { return impl_->throttle; }

void Vehicle::setBrake(float v) {
    if (acceptInput(v, "brake")) impl_->brake = std::clamp(v, 0.0f, 1.0f);
}
float Vehicle::brake() const { return impl_->brake; }

void Vehicle::setSteer(float v) {
    if (acceptInput(v, "steer")) impl_->steer = std::clamp(v, -1.0f, 1.0f);
}
float Vehicle::steer() const { return impl_->steer; }

void Vehicle::startEngine() { impl_->drivetrain.startEngine(); }
void Vehicle::stopEngine() { impl_->drivetrain.stopEngine(); }
bool Vehicle::engineRunning() const { return impl_->drivetrain.engineRunning(); }

void Vehicle::setMaxEngineTorque(float nm) {
    if (!acceptInput(nm, "engine torque")) return;
    impl_->drivetrain.setMaxEngineTorque(std::max(0.0f, nm));
}
float Vehicle::maxEngineTorque() const { return impl_->drivetrain.maxEngineTorque(); }

// Zero leaves no forward drive from standstill on; reverse keeps its own limit.
void Vehicle::setTopSpeedKmh(float kmh) {
    if (!acceptInput(kmh, "top speed")) return;
    impl_->drivetrain.setTopSpeedKmh(std::max(0.0f, kmh));
}
float Vehicle::topSpeedKmh() const { return impl_->drivetrain.topSpeedKmh(); }

void Vehicle::setAutomatic(bool on) { impl_->drivetrain.setAutomatic(on); }
bool Vehicle::automatic() const { return impl_->drivetrain.automatic(); }
// Hands over the signed speed, because the refusal rules depend on the rolling direction.
bool Vehicle::gearUp() { return impl_->drivetrain.gearUp(impl_->forwardSpeed()); }
bool Vehicle::gearDown() { return impl_->drivetrain.gearDown(impl_->forwardSpeed()); }
bool Vehicle::selectGear(int gear) { return impl_->drivetrain.selectGear(gear, impl_->forwardSpeed()); }
int Vehicle::gear() const { return impl_->drivetrain.gear(); }
float Vehicle::engineRpm() const { return impl_->drivetrain.rpm(); }

// Includes sideways and vertical motion, so a falling chassis has a speed here while
// forwardSpeedKmh() may read zero.
float Vehicle::speedKmh() const {
    return impl_->world->bodies.items[impl_->chassis].rigidBody->getLinearVelocity().length() * 3.6f;
}
float Vehicle::forwardSpeedKmh() const { return impl_->forwardSpeed() * 3.6f; }

float Vehicle::fuel() const { return impl_->drivetrain.fuel(); }
void Vehicle::setFuel(float level) {
    if (acceptInput(level, "fuel level")) impl_->drivetrain.setFuel(level);
}

int Vehicle::wheelCount() const { return static_cast<int>(impl_->settings.wheels.size()); }

// An index out of range gives a default state, not grounded. Suspension and contact values date
// from the last substep, while the chassis transform is read as it is now.
WheelState Vehicle::wheel(int index) const {
    WheelState s;
    if (index < 0 || index >= wheelCount()) return s;
    const btWheelInfo& info = impl_->bullet->getWheelInfo(index);
    const btTransform& chassis = impl_->world->bodies.items[impl_->chassis].rigidBody->getWorldTransform();
    btVector3 top = chassis(info.m_chassisConnectionPointCS);
    // A direction is only rotated, whereas the connection point above is also moved by the chassis
    // position.
    btVector3 down = chassis.getBasis() * info.m_wheelDirectionCS;
    s.suspensionLength = info.m_raycastInfo.m_suspensionLength;
    s.position = toGlm(top + down * s.suspensionLength);
    s.steerRadians = info.m_steering;
    s.spinRadians = info.m_rotation;
    // Applied from right to left: spin about the axle first, then steer, then the chassis.
    // Swapping spin and steer would make the steered wheel wobble.
    s.rotation = toGlm(chassis.getRotation()) * glm::angleAxis(s.steerRadians, glm::vec3(0, 1, 0)) *
                 glm::angleAxis(s.spinRadians, glm::vec3(1, 0, 0));
    s.grounded = info.m_raycastInfo.m_isInContact;
    s.contactPoint = toGlm(info.m_raycastInfo.m_contactPointWS);
    s.contactNormal = toGlm(info.m_raycastInfo.m_contactNormalWS);
    // Bullet counts from 1 for full grip down to 0 for sliding, so the value is turned round: 0.25
    // becomes 0.75.
    s.skid = s.grounded ? std::clamp(1.0f - info.m_skidInfo, 0.0f, 1.0f) : 0.0f;
    return s;
}

// ---------------------------------------------------------------- world side

VehicleId PhysicsWorld::createVehicle(BodyId chassisId, const VehicleSettings& settings) {
    // All refusals come before a slot is taken, so a failed call returns an empty id and changes
    // nothing.
    Impl& w = *impl_;
    BodyRec* b = w.body(chassisId);
    if (!b || b->kind != BodyKind::Dynamic) {
        log::warning("physics: refused a vehicle whose chassis is not a dynamic body");
        return {};
    }
    if (b->vehicle != kNoSlot) {
        log::warning("physics: refused a second vehicle on one chassis");
        return {};
    }
    if (settings.wheels.empty()) {
        log::warning("physics: refused a vehicle without wheels");
        return {};
    }
    for (const WheelSettings& ws : settings.wheels) {
        // Written as negated comparisons so that NaN is refused as well. The radius is later a
        // divisor for the brake force.
        if (!(ws.radius > 0.0f) || !(ws.suspensionRestLength >= 0.0f) || !std::isfinite(ws.position.x) ||
            !std::isfinite(ws.position.y) || !std::isfinite(ws.position.z)) {
            log::warning("physics: refused a vehicle with a wheel of no size or a non-finite place");
            return {};
        }
    }
    std::uint32_t slot = w.vehicles.add();
    VehicleRec& rec = w.vehicles.items[slot];
    rec.vehicle = std::make_unique<Vehicle>(std::make_unique<Vehicle::Impl>(&w, chassisId.index, settings));
    // This link is what refuses a second vehicle on the chassis, until destroyVehicle() clears it.
    b->vehicle = slot;
    // Wheels never sleep, or a parked bus would not wake for its throttle.
    b->rigidBody->forceActivationState(DISABLE_DEACTIVATION);
    return VehicleId{slot, rec.generation};
}

void PhysicsWorld::destroyVehicle(VehicleId id) {
    Impl& w = *impl_;
    VehicleRec* rec = w.vehicles.find(id);
    if (!rec) return;
    // Read before the removal, as the record can't be relied on afterwards.
    std::uint32_t chassis = rec->vehicle->impl().chassis;
    w.vehicles.remove(id.index);
    BodyRec& b = w.bodies.items[chassis];
    b.vehicle = kNoSlot;
    // The body may have changed kind since the vehicle was created, so only a dynamic one is given
    // back its normal sleeping.
    if (b.kind == BodyKind::Dynamic) {
        // The forced form is needed, because Bullet's setActivationState doesn't leave
        // DISABLE_DEACTIVATION.
        b.rigidBody->forceActivationState(ACTIVE_TAG);
        b.rigidBody->activate(true);
    }
}

// The world keeps ownership, so don't hold the pointer past destroyVehicle(); an id that isn't
// found gives null.
Vehicle* PhysicsWorld::vehicle(VehicleId id) {
    VehicleRec* rec = impl_->vehicles.find(id);
    return rec ? rec->vehicle.get() : nullptr;
}

const Vehicle* PhysicsWorld::vehicle(VehicleId id) const {
    const VehicleRec* rec = impl_->vehicles.find(id);
    return rec ? rec->vehicle.get() : nullptr;
}

}  // namespace eng
