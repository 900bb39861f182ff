// A front wheel that turns with the steering input.
#pragma once

#include "slalom/vehicle_component.h"

class VehicleWheelTurnEffect : public VehicleComponent {
    ENG_COMPONENT(VehicleWheelTurnEffect)
public:
    float maxAngle = 30.f;       // degrees at full steering
    float rotationOffset = 0.f;  // degrees

    void update() override;
    static void bind(eng::ClassBuilder<VehicleWheelTurnEffect>& b);
};
