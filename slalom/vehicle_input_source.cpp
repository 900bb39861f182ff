/*
 * Only registers the type; the class is abstract, so derived sources supply GetInput.
 */
#include "slalom/vehicle_input_source.h"

ENG_REGISTER(VehicleInputSource)
