#pragma once

#include "platform/physics/collision.h"
#include "platform/physics/raycast_hit.h"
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

// World queries and world-wide settings. Queries see layer and enable changes
// and moved rigid bodies at once; a static collider moved by code reaches them
// after the next physics step (or syncTransforms).
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest collider along the ray, on the layers of the mask.
    static std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                             std::uint32_t layerMask = kDefaultQueryMask, bool ignoreTriggers = false);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                              std::uint32_t layerMask = kDefaultQueryMask,
                                              bool ignoreTriggers = false);
    // A ball of `radius` swept along the ray; colliders it overlaps at its start are not met.
    static std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                float maxDistance = kInfinity,
                                                std::uint32_t layerMask = kDefaultQueryMask,
                                                bool ignoreTriggers = false);

    // Collision between two layers (0..31) on or off, both ways; every pair collides at first.
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    // Every pair of layers collides again.
    static void resetLayerCollisions();

    static Vec3 gravity();
    static void setGravity(Vec3 metresPerSecondSquared);

    // Moves every world object to where game code put its object.
    static void syncTransforms();
};

}  // namespace eng
