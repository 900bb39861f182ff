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

// A walking capsule that slides along what it meets, climbs low steps and
// falls under gravity every physics step unless it stands on ground. Its
// object's position is the capsule's centre minus `center` (world axes; the
// capsule never turns).
class CharacterController : public Collider {
    ENG_COMPONENT(CharacterController)
public:
    float radius = 0.5f;         // m
    float height = 2.f;          // m, caps included
    float slopeLimit = 45.f;     // degrees; steeper ground is a wall
    float stepOffset = 0.3f;     // m
    float skinWidth = 0.08f;     // m

    // Moves by `delta` (m, world) at once; returns CharacterHit bits.
    unsigned move(Vec3 delta);
    // Walks at `speed` (m/s, world; the vertical part is ignored) for this frame's time; gravity does the rest.
    // Returns whether it stands on ground.
    bool simpleMove(Vec3 speed);
    bool isGrounded() const;
    // Speed of the last move (m/s).
    Vec3 velocity() const { return velocity_; }

    static void bind(ClassBuilder<CharacterController>& b);

protected:
    bool describe(ColliderDesc& out, Vec3 scale) const override { return false; }
    void enterWorld() override;
    void leaveWorld() override;

private:
    friend class PhysicsService;
    CharacterId character_;
    Vec3 synced_{0.f};  // the object's position as the service last left it
    Vec3 velocity_{0.f};
};

}  // namespace eng
