#pragma once

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace eng {

// For platform components that act around each world step (vehicles push
// their inputs before it and place their wheels after it).
class PhysicsStepListener {
public:
    virtual void beforePhysicsStep(float dt) {}
    virtual void afterPhysicsStep(float dt) {}

protected:
    ~PhysicsStepListener() = default;
};

}  // namespace eng
