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

// A ball around the centre; the radius scales with the largest scale axis.
class SphereCollider : public Collider {
    ENG_COMPONENT(SphereCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    static void bind(ClassBuilder<SphereCollider>& b);

protected:
    bool describe(ColliderDesc& out, Vec3 scale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace eng
