#pragma once

#include "platform/physics/collider.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"

#include <memory>
#include <vector>

namespace eng {

// Ground as a grid of heights in the object's axes: sample (i, j) stands at
// (i * spacingX, heights[j * columns + i], j * spacingZ), and every cell is two
// triangles split along its diagonal from (i, j) to (i + 1, j + 1), exactly as
// the drawn terrain made from the same samples. Only static or kinematic bodies
// may carry one.
class TerrainCollider : public Collider {
    ENG_COMPONENT(TerrainCollider)
public:
    int columns = 0;
    int rows = 0;
    float spacingX = 1.f;
    float spacingZ = 1.f;
    std::vector<float> heights;

    // Replaces the grid and rebuilds the world collider.
    void setGrid(int columns, int rows, float spacingX, float spacingZ, std::vector<float> heights);
    // The height of the triangle under the point (x, z) of the object's axes, or false off the grid.
    bool heightAt(float x, float z, float& out) const;
    bool appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    static void bind(ClassBuilder<TerrainCollider>& b);

protected:
    bool describe(ColliderDesc& out, Vec3 scale) const override;

private:
    bool usable() const;
};

}  // namespace eng
