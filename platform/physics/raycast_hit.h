#pragma once

#include "platform/physics/rigidbody.h"
#include "platform/physics/collider.h"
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

// Where a query met a collider.
struct RaycastHit {
    Vec3 point{0.f};   // world, m
    Vec3 normal{0.f};  // world, unit
    float distance = 0.f;  // m from the origin along the direction
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // empty for a static collider
    ObjRef object;             // the collider's object
};

}  // namespace eng
