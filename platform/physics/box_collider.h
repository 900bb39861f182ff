/*
 * Declares a box-shaped collider that stores its full edge lengths and overrides the base class's
 * hooks for describing the shape and for listing its surface as triangles.
 */
#pragma once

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

// A box of `size` (m, full lengths) around the centre.
class BoxCollider : public Collider {
    ENG_COMPONENT(BoxCollider)
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);
    bool appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    static void bind(ClassBuilder<BoxCollider>& b);

protected:
    bool describe(ColliderDesc& out, Vec3 scale) const override;

private:
    // Unscaled, 1 m along each axis by default; describe() receives the scale separately.
    Vec3 size_{1.f};
};

}  // namespace eng
