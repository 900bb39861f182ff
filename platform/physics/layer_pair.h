/*
 * A plain record of two integers, exposed by name through its bind function.
 */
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

// One pair of layers for PhysicsSettings.
struct LayerPair {
    static constexpr const char* kRecordName = "LayerPair";
    int a = 0;
    int b = 0;
    // The parameter b hides the member b here, so the member is named as &LayerPair::b.
    static void bind(RecordBuilder<LayerPair>& b) { b.field("a", &LayerPair::a).field("b", &LayerPair::b); }
};

}  // namespace eng
