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

// What a collision hook receives, seen from one side: the other object, its
// collider and body, and the contact.
struct Collision {
    ObjRef gameObject;         // the other collider's object
    Ref<Collider> collider;    // the other collider
    Ref<Rigidbody> rigidbody;  // the other collider's rigid body; empty for a static collider
    Vec3 relativeVelocity{0.f};  // m/s: the other side's body velocity minus this side's
    Vec3 impulse{0.f};           // N s the contact applied on this side during the step
    std::vector<ContactPoint> contacts;  // normals point from the other collider towards this one; empty on exit
};

}  // namespace eng
