/*
 * Declares a capsule-shaped collider that stores radius, height and axis, and overrides the hooks
 * that describe the shape and turn its frame towards the chosen axis.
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

// A capsule: `height` (m, caps included) along the axis `direction` (0 X, 1 Y, 2 Z).
class CapsuleCollider : public Collider {
    ENG_COMPONENT(CapsuleCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);
    static void bind(ClassBuilder<CapsuleCollider>& b);

protected:
    bool describe(ColliderDesc& out, Vec3 scale) const override;
    Quat frameRotation() const override;

private:
    float radius_ = 0.5f;
    // Includes both caps: with the default radius of 0.5 the straight part between them is 1 m
    // long.
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace eng
