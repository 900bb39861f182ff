// Base of the small components that give the slalom vehicle's feedback.
#pragma once

#include "platform/core/registry.h"
#include "slalom/vehicle.h"

class VehicleComponent : public eng::Component {
    ENG_COMPONENT(VehicleComponent)
public:
    eng::Ref<Vehicle> vehicle;  // the Vehicle in its parents (scene-set; found there when left empty)

    void awake() override;

    static void bind(eng::ClassBuilder<VehicleComponent>& b) { b.field("Vehicle", &VehicleComponent::vehicle); }
};
