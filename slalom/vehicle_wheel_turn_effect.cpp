/*
 * Eases the wheel on each update towards the vehicle's rotation turned about the up axis by the
 * steering angle.
 */
#include "slalom/vehicle_wheel_turn_effect.h"

#include "platform/core/engine.h"

#include <algorithm>

ENG_REGISTER(VehicleWheelTurnEffect)

void VehicleWheelTurnEffect::bind(eng::ClassBuilder<VehicleWheelTurnEffect>& b) {
    b.base<VehicleComponent>()
        .field("maxAngle", &VehicleWheelTurnEffect::maxAngle)
        .field("rotationOffset", &VehicleWheelTurnEffect::rotationOffset);
}

void VehicleWheelTurnEffect::update() {
    Vehicle* v = vehicle.get();
    if (!v) return;
    const float degrees = rotationOffset + maxAngle * v->Input().x;
    // Multiplying on the right applies the turn in the vehicle's own frame, so the steering axis
    // tilts with the body.
    const eng::Quat wanted = v->transform().rotation() * glm::angleAxis(glm::radians(degrees), eng::kUp);
    // A 0.02 s frame covers a tenth of the remaining turn; the clamp keeps frames over 0.2 s from
    // overshooting.
    const float t = std::clamp(eng::engine().deltaTime() * 5.f, 0.f, 1.f);
    transform().setRotation(glm::slerp(transform().rotation(), wanted, t));
}
