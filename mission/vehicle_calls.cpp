/*
 * Passes requests to the component that handles them, looked up on the given object at each call,
 * so nothing is cached or owned here. The bus calls go to its CarController or Rigidbody and the
 * camera calls to its ChaseCamera, while the last two set state of the whole package.
 */
#include "mission/vehicle_calls.h"

#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

namespace vehicle {
namespace {

eng::CarController* car(eng::SceneObject& bus) { return bus.getComponent<eng::CarController>(); }
eng::Rigidbody* body(eng::SceneObject& bus) { return bus.getComponent<eng::Rigidbody>(); }

}  // namespace

void stopEngine(eng::SceneObject& bus) {
    if (eng::CarController* c = car(bus)) {
        c->StopEngine();
        c->throttleInput = 0.f;
    }
}

void startEngine(eng::SceneObject& bus) {
    if (eng::CarController* c = car(bus)) c->StartEngine();
}

void setDrag(eng::SceneObject& bus, float drag) {
    if (eng::Rigidbody* b = body(bus)) b->setDrag(drag);
}

// Only halts the body; moving the bus is left to the caller.
void teleported(eng::SceneObject& bus) {
    if (eng::Rigidbody* b = body(bus)) b->Stop();
}

void place(eng::SceneObject& bus, eng::Vec3 position, eng::Quat rotation) {
    // A bus with a rigid body is moved through that body; the transform is written directly only
    // when there is none.
    if (eng::Rigidbody* b = body(bus)) {
        b->teleport(position, rotation);
        return;
    }
    bus.transform.setPosition(position);
    bus.transform.setRotation(rotation);
}

void setBrake(eng::SceneObject& bus, float brake) {
    if (eng::CarController* c = car(bus)) c->brakeInput = brake;
}

void setIndicators(eng::SceneObject& bus, int mode) {
    if (eng::CarController* c = car(bus)) c->SetIndicator(mode);
}

// Overwrites the old torque without keeping it, so a caller that wants it back must save it first.
void setMaxEngineTorque(eng::SceneObject& bus, float newtonMetres) {
    if (eng::CarController* c = car(bus)) c->maxEngineTorque = newtonMetres;
}

void setFuelTank(eng::SceneObject& bus, float level) {
    if (eng::CarController* c = car(bus)) c->setFuelTank(level);
}

void setChaseTarget(eng::SceneObject& camera, eng::SceneObject& bus) {
    if (auto* cam = camera.getComponent<eng::ChaseCamera>()) cam->setTarget(bus.ref());
}

// All three values are written at once: leaving out lookAhead sets it back to 0.
void setChaseCamera(eng::SceneObject& camera, float distance, float height, float lookAhead) {
    if (auto* cam = camera.getComponent<eng::ChaseCamera>()) {
        cam->distance = distance;
        cam->height = height;
        cam->lookAhead = lookAhead;
    }
}

void setAutomaticGear(bool on) { eng::VehiclePackage::automaticGear = on; }

// The store numbers the schemes 0 buttons, 1 steering wheel, other tilt; the package 0, 2, 1.
void setMobileController(int stored) { eng::VehiclePackage::setMobileController(stored == 0 ? 0 : stored == 1 ? 2 : 1); }

}  // namespace vehicle
