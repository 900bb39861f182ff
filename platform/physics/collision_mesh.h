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

// Triangles for mesh colliders, shared by name (code or a content loader fills it).
struct CollisionMesh : AssetBase {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
};

}  // namespace eng
