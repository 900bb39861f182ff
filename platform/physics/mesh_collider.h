#pragma once

#include "platform/physics/collider.h"
#include "platform/physics/collision_mesh.h"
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

// A static triangle mesh in the object's axes: its own vertices and indices,
// or the named mesh asset when those are empty. Only static or kinematic
// bodies may carry one.
class MeshCollider : public Collider {
    ENG_COMPONENT(MeshCollider)
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
    std::shared_ptr<CollisionMesh> mesh;

    // Replaces the triangles and rebuilds the world collider.
    void setTriangles(std::vector<Vec3> v, std::vector<int> i);
    bool appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    static void bind(ClassBuilder<MeshCollider>& b);

protected:
    bool describe(ColliderDesc& out, Vec3 scale) const override;

private:
    const std::vector<Vec3>& usedVertices() const;
    const std::vector<int>& usedIndices() const;
};

}  // namespace eng
