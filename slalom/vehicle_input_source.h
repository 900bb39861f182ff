// Where the slalom vehicle's 2-D input comes from (x steers, y accelerates or
// reverses). The vehicle asks every enabled source among its children, in
// order, each physics step.
#pragma once

#include "platform/core/math.h"
#include "platform/core/registry.h"

class VehicleInputSource : public eng::Component {
    ENG_COMPONENT(VehicleInputSource)
public:
    // Asked before GetInput; by default the component's own enabled flag.
    virtual bool IsEnabled() const { return enabled(); }
    virtual eng::Vec2 GetInput() = 0;

    static void bind(eng::ClassBuilder<VehicleInputSource>& b) {}
};
