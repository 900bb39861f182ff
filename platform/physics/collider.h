#pragma once

#include "platform/physics/rigidbody.h"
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

// Base of the shapes that collide or, as triggers, report what enters and
// leaves them. The collider's layer is its object's layer; the enable flag is
// the component's. Sizes scale with the object's scale.
class Collider : public Component {
    ENG_COMPONENT(Collider)
public:
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    // Offset of the shape in the object's own axes (scaled with the object), m.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);

    // The rigid body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    bool inWorld() const { return !world_.empty(); }
    ColliderId colliderId() const { return world_; }

    // Appends the shape's surface as world triangles (3 indices each, wound
    // counter-clockwise seen from outside); false for shapes that have none to give.
    virtual bool appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const { return false; }

    void onEnable() override;
    void onDisable() override;

    static void bind(ClassBuilder<Collider>& b);

protected:
    // The shape in the collider's frame with sizes multiplied by `scale`; false when it is unusable.
    virtual bool describe(ColliderDesc& out, Vec3 scale) const = 0;
    // Turn of the shape's frame in the object's axes (a capsule along X or Z).
    virtual Quat frameRotation() const { return Quat(1.f, 0.f, 0.f, 0.f); }
    // Rebuilds the world collider after a shape value changed.
    void reshape();
    // The character controller lives in the world as a character, not a plain collider.
    virtual void enterWorld();
    virtual void leaveWorld();

private:
    friend class PhysicsService;
    friend class Rigidbody;
    friend class CharacterController;
    bool trigger_ = false;
    Vec3 center_{0.f};
    ColliderId world_;
    Ref<Rigidbody> body_;        // the body it is attached to
    int layer_ = 0;              // as given to the world
    Vec3 scale_{1.f};
    const SceneObject* parent_ = nullptr;  // its object's parent when it was placed
    Vec3 offset_{0.f};           // pose given to the world: in the body's frame, or world
    Quat rotation_{1.f, 0.f, 0.f, 0.f};
    bool asCharacter_ = false;   // a character controller, synced as a character
    std::uint64_t syncedVersion_ = ~0ull;  // its transform's version when the service last looked
    // Whether a component of its object or of its body's object handles stays, as of `hearingVersion_`.
    bool hearsStay_ = true;
    bool hearsTriggerStay_ = true;
    std::uint64_t hearingVersion_ = ~0ull;
    bool staticMoveNoted_ = false;
    std::int32_t slot_ = -1;
};

}  // namespace eng
