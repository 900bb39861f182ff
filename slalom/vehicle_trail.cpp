/*
 * Copies the vehicle's grounded state to the trail's emitting flag on each update, once awake has
 * resolved both references.
 */
#include "slalom/vehicle_trail.h"

ENG_REGISTER(VehicleTrail)

void VehicleTrail::bind(eng::ClassBuilder<VehicleTrail>& b) {
    b.base<VehicleComponent>().field("trailRenderer", &VehicleTrail::trailRenderer);
}

void VehicleTrail::awake() {
    VehicleComponent::awake();
    // A renderer set in the scene is kept; only an empty field falls back to this object's own.
    if (!trailRenderer) trailRenderer = eng::Ref<eng::TrailRenderer>(object().getComponent<eng::TrailRenderer>());
}

void VehicleTrail::update() {
    Vehicle* v = vehicle.get();
    eng::TrailRenderer* trail = trailRenderer.get();
    if (!v || !trail) return;
    if (trail->emitting != v->IsGrounded()) trail->emitting = v->IsGrounded();
}
