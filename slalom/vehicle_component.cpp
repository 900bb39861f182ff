/*
 * Looks up the parents once, on awake, so an override of awake has to call this one for an unset
 * vehicle to be found.
 */
#include "slalom/vehicle_component.h"

ENG_REGISTER(VehicleComponent)

void VehicleComponent::awake() {
    if (!vehicle) vehicle = eng::Ref<Vehicle>(object().getComponentInParent<Vehicle>());
}
