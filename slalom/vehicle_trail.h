// Tyre marks: the trail emits only while the vehicle touches the ground.
#pragma once

#include "platform/media/render.h"
#include "slalom/vehicle_component.h"

class VehicleTrail : public VehicleComponent {
    ENG_COMPONENT(VehicleTrail)
public:
    eng::Ref<eng::TrailRenderer> trailRenderer;  // beside it

    void awake() override;
    void update() override;
    static void bind(eng::ClassBuilder<VehicleTrail>& b);
};
