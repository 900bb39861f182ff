/*
 * Turns four clamped controls into accelerations on a drone's rigid body, and places a camera that
 * follows the drone. flightAwake has to come first, since the movement steps do nothing without
 * the body it looks up. The input step then settles the controls, and either it or the
 * camera-relative step writes flatControls_, which the forward, lateral, hover and animation steps
 * read. The pushes of the vertical, lateral, forward and hover steps add up, with hoverStep
 * carrying the weight. In the camera, both view steps go through place(), where placed_ decides
 * between jumping and gliding.
 */
#include "platform/physics/drone_flight.h"

#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(DroneFlight)
ENG_REGISTER(DroneFlightCamera)

namespace {

Vec3 flat(Vec3 v) { return Vec3(v.x, 0.f, v.z); }

// Unit heading of v in the horizontal plane. A v that is almost vertical has no usable heading, so
// the fallback is returned instead of dividing by a length near zero.
Vec3 flatDirection(Vec3 v, Vec3 fallback) {
    const Vec3 f = flat(v);
    const float len = glm::length(f);
    return len > 1e-4f ? f / len : fallback;
}

// std::clamp would let a NaN through and it would end up in the forces, so any non-finite value,
// infinities included, becomes 0.
float clampUnit(float v) { return std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f; }

// -1, 0 or 1 from a pair of keys.
float keyPair(std::string_view negative, std::string_view positive) {
    // Holding both keys gives 0.
    return (input::keyHeld(positive) ? 1.f : 0.f) - (input::keyHeld(negative) ? 1.f : 0.f);
}

}  // namespace

void DroneFlight::bind(ClassBuilder<DroneFlight>& b) {
    b.field("climb", &DroneFlight::climb)
        .field("forward", &DroneFlight::forward)
        .field("lateral", &DroneFlight::lateral)
        .field("turn", &DroneFlight::turn)
        .field("readPlayerInput", &DroneFlight::readPlayerInput)
        .field("cameraRelativeInput", &DroneFlight::cameraRelativeInput)
        .field("inputCamera", &DroneFlight::inputCamera)
        .field("maxSpeed", &DroneFlight::maxSpeed)
        .field("maxClimbSpeed", &DroneFlight::maxClimbSpeed)
        .field("forwardAcceleration", &DroneFlight::forwardAcceleration)
        .field("lateralAcceleration", &DroneFlight::lateralAcceleration)
        .field("climbAcceleration", &DroneFlight::climbAcceleration)
        .field("turnRate", &DroneFlight::turnRate)
        .field("hoverDamping", &DroneFlight::hoverDamping)
        .field("takeOffHeight", &DroneFlight::takeOffHeight)
        .field("takeOffClimbSpeed", &DroneFlight::takeOffClimbSpeed)
        .field("takeOffComplete", &DroneFlight::takeOffComplete)
        .field("flightRecorderOverride", &DroneFlight::flightRecorderOverride)
        .field("currentVelocity", &DroneFlight::currentVelocity)
        .readOnly()
        .field("currentSpeed", &DroneFlight::currentSpeed)
        .readOnly()
        .field("model", &DroneFlight::model)
        .field("propellers", &DroneFlight::propellers)
        .field("tiltAngle", &DroneFlight::tiltAngle)
        .field("flightSound", &DroneFlight::flightSound)
        .op("DoTrick", &DroneFlight::DoTrick);
}

void DroneFlight::flightAwake() {
    body_ = Ref<Rigidbody>(object().getComponent<Rigidbody>());
    start_ = transform().position();
    // The freezes are added to whatever constraints the body already has. Gravity is switched on
    // here and cancelled again by hoverStep, so a drone whose hoverStep is not called falls.
    if (Rigidbody* b = body_.get()) {
        // It turns about the vertical only; tilting is the model's, for show.
        b->setConstraints(b->constraints() | kFreezeRotationX | kFreezeRotationZ);
        b->setUseGravity(true);
    }
}

void DroneFlight::velocityStep() {
    Rigidbody* b = body_.get();
    currentVelocity = b ? b->velocity() : Vec3(0.f);
    currentSpeed = glm::length(flat(currentVelocity));
}

// Replaces what velocityStep read with the limited values. With no body, or a kinematic one, the
// earlier readings stay.
void DroneFlight::speedClampStep() {
    Rigidbody* b = body_.get();
    if (!b || b->isKinematic()) return;
    Vec3 v = b->velocity();
    const Vec3 h = flat(v);
    const float speed = glm::length(h);
    bool changed = false;
    if (speed > maxSpeed && speed > 0.f) {
        // Scaling both parts by one factor keeps the heading: (18, 24) has speed 30, so at a limit
        // of 18 the factor is 0.6 and the result is (10.8, 14.4).
        const Vec3 limited = h * (maxSpeed / speed);
        v.x = limited.x;
        v.z = limited.z;
        changed = true;
    }
    if (std::fabs(v.y) > maxClimbSpeed) {
        v.y = std::copysign(maxClimbSpeed, v.y);
        changed = true;
    }
    if (changed) b->setVelocity(v);
    currentVelocity = v;
    currentSpeed = std::min(speed, maxSpeed);
}

void DroneFlight::inputSettingsStep() {
    if (readPlayerInput) {
        float f = input::axis("Vertical");
        float l = input::axis("Horizontal");
        float c = keyPair("LeftShift", "Space");
        float t = keyPair("Q", "E");
        if (input::gamepadCount() > 0) {
            const int pad = input::gamepads().front().slot;
            const Vec2 left = input::gamepadStick(pad, 0);
            const Vec2 right = input::gamepadStick(pad, 1);
            // Sticks add to the keys, so a sum may pass 1 until the clamp below.
            f += left.y;
            l += left.x;
            c += right.y;
            t += right.x;
        }
        forward = f;
        lateral = l;
        climb = c;
        turn = t;
    }
    // Runs even when the player is not read, so values set by a bot are limited too.
    forward = clampUnit(forward);
    lateral = clampUnit(lateral);
    climb = clampUnit(climb);
    turn = clampUnit(turn);
    // In camera-relative mode flatControls_ is left to cameraRelativeInputStep; writing it here
    // would undo the turned controls.
    if (!cameraRelativeInput) flatControls_ = Vec2(lateral, forward);
}

void DroneFlight::verticalStep() {
    Rigidbody* b = body_.get();
    if (!b || b->isKinematic()) return;
    if (!takeOffComplete) {
        // The take-off climbs at its own pace to its height and waits there.
        const float target = start_.y + takeOffHeight;
        // The wanted speed shrinks near the target: with the defaults, 3 m below gives 4.5, cut to
        // 2 m/s, and 1 m below gives 1.5 m/s. Above the target it is negative, so the drone sinks
        // back.
        const float wanted = std::clamp((target - transform().position().y) * 1.5f, -takeOffClimbSpeed,
                                        takeOffClimbSpeed);
        // Pushes in proportion to the speed error: from rest with 2 m/s wanted, 6 m/s^2. The
        // weight is left to hoverStep.
        b->addForce(Vec3(0.f, (wanted - b->velocity().y) * 3.f, 0.f), ForceMode::Acceleration);
        return;
    }
    b->addForce(Vec3(0.f, climb * climbAcceleration, 0.f), ForceMode::Acceleration);
}

void DroneFlight::lateralStep() {
    Rigidbody* b = body_.get();
    if (!b || b->isKinematic() || !takeOffComplete) return;
    const Vec3 right = flatDirection(transform().right(), kRight);
    b->addForce(right * (flatControls_.x * lateralAcceleration), ForceMode::Acceleration);
}

void DroneFlight::rotationStep() {
    Rigidbody* b = body_.get();
    if (!b || b->isKinematic()) return;
    const float rate = takeOffComplete ? turn * glm::radians(turnRate) : 0.f;
    // Sets the spin outright rather than adding torque, so turning stops as soon as the control is
    // released, and spin from a collision is overwritten.
    b->setAngularVelocity(Vec3(0.f, rate, 0.f));
}

void DroneFlight::forwardStep() {
    Rigidbody* b = body_.get();
    if (!b || b->isKinematic() || !takeOffComplete) return;
    const Vec3 ahead = flatDirection(transform().forward(), kForward);
    b->addForce(ahead * (flatControls_.y * forwardAcceleration), ForceMode::Acceleration);
}

void DroneFlight::hoverStep() {
    Rigidbody* b = body_.get();
    if (!b || b->isKinematic()) return;
    // It holds its own weight, and comes to rest along whatever no control pushes.
    Vec3 a = -Physics::gravity() * (b->useGravity() ? 1.f : 0.f);
    const Vec3 v = b->velocity();
    const Vec3 ahead = flatDirection(transform().forward(), kForward);
    const Vec3 right = flatDirection(transform().right(), kRight);
    const bool flying = takeOffComplete;
    // Damping acts on one axis at a time, so flying ahead still kills sideways drift: 4 m/s of
    // drift at 2.5 gives 10 m/s^2 against it. Controls under 0.05 count as released. During
    // take-off both horizontal axes are damped, while the vertical is left to verticalStep.
    if (!flying || std::fabs(flatControls_.y) < 0.05f) a -= ahead * (glm::dot(v, ahead) * hoverDamping);
    if (!flying || std::fabs(flatControls_.x) < 0.05f) a -= right * (glm::dot(v, right) * hoverDamping);
    if (flying && std::fabs(climb) < 0.05f) a.y -= v.y * hoverDamping;
    b->addForce(a, ForceMode::Acceleration);
}

void DroneFlight::trickRotationStep() {
    if (trickAngle_ <= 0.f) return;
    // One roll takes a second. Stopping at exactly 0 ends the trick and lets DoTrick start
    // another.
    trickAngle_ = std::max(0.f, trickAngle_ - 360.f * time::deltaTime());
}

void DroneFlight::animationStep() {
    const float tilt = tiltAngle;
    if (SceneObject* m = model.get()) {
        // trickAngle_ counts down, so the roll counts up: 270 degrees left means 90 done.
        const float roll = 360.f - trickAngle_;
        m->transform.setLocalEulerAngles(
            Vec3(flatControls_.y * tilt, 0.f, -flatControls_.x * tilt + (trickAngle_ > 0.f ? roll : 0.f)));
    }
    // Used as degrees per second: 600 at rest, 2000 when the strongest of the three controls is
    // full.
    const float rpm = 600.f + 1400.f * std::max(std::fabs(climb), std::max(std::fabs(forward), std::fabs(lateral)));
    spin_ = std::fmod(spin_ + rpm * time::deltaTime(), 360.f);
    for (const ObjRef& p : propellers) {
        if (p) p->transform.setLocalEulerAngles(Vec3(0.f, spin_, 0.f));
    }
}

void DroneFlight::soundStep() {
    AudioSource* s = flightSound.get();
    if (!s) return;
    // Pitch runs from 1 at rest to 1.5 at full speed; at 9 of 18 m/s it is 1.25. The floor of 1
    // avoids dividing by zero.
    s->setPitch(1.f + 0.5f * std::clamp(currentSpeed / std::max(1.f, maxSpeed), 0.f, 1.f));
    if (!s->isPlaying() && s->isActiveAndEnabled()) s->play();
}

// Needs the clamped controls, so it belongs after inputSettingsStep. Without a camera the controls
// are taken in the drone's own frame.
void DroneFlight::cameraRelativeInputStep() {
    if (!cameraRelativeInput) return;
    SceneObject* cam = inputCamera.get();
    if (!cam) {
        flatControls_ = Vec2(lateral, forward);
        return;
    }
    // The sticks point where the camera looks: turn them by the angle between its heading and the drone's.
    const Vec3 camAhead = flatDirection(cam->transform.forward(), kForward);
    const Vec3 ahead = flatDirection(transform().forward(), kForward);
    // A quarter turn of the flat heading, so the drone's tilt cannot skew it.
    const Vec3 right(ahead.z, 0.f, -ahead.x);
    const Vec3 world = camAhead * forward + Vec3(camAhead.z, 0.f, -camAhead.x) * lateral;
    // With the camera facing +X, the drone facing +Z and forward at 1, world is +X and the result
    // is (1, 0): the drone slides right without turning.
    flatControls_ = Vec2(glm::dot(world, right), glm::dot(world, ahead));
}

void DroneFlight::DoTrick() {
    // A call during a running trick is ignored.
    if (trickAngle_ <= 0.f) trickAngle_ = 360.f;
}

// ---- the camera ----

void DroneFlightCamera::bind(ClassBuilder<DroneFlightCamera>& b) {
    b.field("drone", &DroneFlightCamera::drone)
        .field("drones", &DroneFlightCamera::drones)
        .field("firstPerson", &DroneFlightCamera::firstPerson)
        .field("distance", &DroneFlightCamera::distance)
        .field("height", &DroneFlightCamera::height)
        .field("minDistance", &DroneFlightCamera::minDistance)
        .field("maxDistance", &DroneFlightCamera::maxDistance)
        .field("scrollSpeed", &DroneFlightCamera::scrollSpeed)
        .field("smoothing", &DroneFlightCamera::smoothing)
        .field("noseOffset", &DroneFlightCamera::noseOffset);
}

// A drone that is already assigned is kept. Clearing placed_ makes the first third-person
// placement jump into position instead of gliding in.
void DroneFlightCamera::cameraAwake() {
    if (!drone) {
        if (DroneFlight* d = engine().findObjectOfType<DroneFlight>()) drone = d->object().ref();
    }
    placed_ = false;
}

void DroneFlightCamera::place(Vec3 position, Quat rotation, bool snap) {
    const float dt = time::deltaTime();
    if (snap || !placed_ || smoothing <= 0.f) {
        transform().setPosition(position);
        transform().setRotation(rotation);
        placed_ = true;
        return;
    }
    // The exponential makes the glide independent of frame rate: smoothing 5 over 0.02 s covers
    // about 9.5% of the remaining way, and two half steps cover the same.
    const float t = 1.f - std::exp(-smoothing * dt);
    transform().setPosition(glm::mix(transform().position(), position, t));
    transform().setRotation(glm::slerp(transform().rotation(), rotation, t));
}

void DroneFlightCamera::firstPersonStep() {
    SceneObject* d = drone.get();
    if (!d) return;
    // Snaps, because a lagging camera would drift out of the nose.
    place(d->transform.transformPoint(noseOffset), d->transform.rotation(), true);
}

void DroneFlightCamera::thirdPersonStep() {
    SceneObject* d = drone.get();
    if (!d) return;
    const Vec3 target = d->transform.position();
    // Only the flat heading counts, so a pitching drone does not swing the camera up or down.
    const Vec3 ahead = flatDirection(d->transform.forward(), kForward);
    const Vec3 eye = target - ahead * distance + Vec3(0.f, height, 0.f);
    // Aims 1 m above the drone; with the defaults that is 14 m ahead and 4 m down, about 16
    // degrees below level.
    const Vec3 look = target + Vec3(0.f, 1.f, 0.f) - eye;
    const Quat rotation = glm::quatLookAtLH(glm::normalize(look), kUp);
    place(eye, rotation, false);
}

void DroneFlightCamera::scrollStep() {
    const float dir = keyPair("PageUp", "PageDown");
    if (dir == 0.f) return;
    // PageDown moves away, PageUp closer. The limits apply only while scrolling, so a distance set
    // outside them stays until a key is held.
    distance = std::clamp(distance + dir * scrollSpeed * time::deltaTime(), minDistance, maxDistance);
}

void DroneFlightCamera::droneSelectionStep() {
    static constexpr const char* kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (size_t i = 0; i < drones.size() && i < 9; ++i) {
        // Empty entries are skipped. If several digits are pressed in the same frame, the highest
        // valid one wins.
        if (input::keyPressed(kDigits[i]) && drones[i]) {
            drone = drones[i];
            // Makes the next placement jump to the new drone instead of gliding across the scene.
            placed_ = false;
        }
    }
}

}  // namespace eng
