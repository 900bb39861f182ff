// Physics components over the physics world: rigid bodies, colliders, the
// character controller, ray and sphere queries and the layer collision matrix.
//
// The physics service (installed with the core services, or by the first
// physics component) creates world objects as components are enabled, moves
// bodies whose objects game code moved, steps the world in the engine's fixed
// step, writes body poses back to the transforms, and then hands the step's
// trigger and collision events to every component of the collider's object
// and of its rigid body's object. A collider on a child object belongs to the
// nearest rigid body above it.
#pragma once

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics_world.h"
#include "platform/registry.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace eng {

class Rigidbody;

// Freezing of a rigid body's motion along or about the world axes (bits of Rigidbody::constraints).
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1,
    kFreezePositionY = 2,
    kFreezePositionZ = 4,
    kFreezePosition = 7,
    kFreezeRotationX = 8,
    kFreezeRotationY = 16,
    kFreezeRotationZ = 32,
    kFreezeRotation = 56,
    kFreezeAll = 63,
};

// A body moved by the physics world: by gravity, forces and contacts, or
// (kinematic) only by game code moving its object. Values written while the
// object is inactive take effect when it activates. A value that is not
// finite is refused with a warning and the body keeps its state.
class Rigidbody : public Component {
    ENG_COMPONENT(Rigidbody)
public:
    float mass() const;                // kg
    void setMass(float kilograms);     // above 0
    float drag() const;                // 1/s: velocity times 1 / (1 + drag * step) every step
    void setDrag(float drag);
    float angularDrag() const;         // 1/s, the same for the angular velocity
    void setAngularDrag(float drag);
    bool useGravity() const;
    void setUseGravity(bool on);
    bool isKinematic() const;
    void setKinematic(bool on);
    int constraints() const;           // RigidbodyConstraints bits
    void setConstraints(int bits);
    // All three rotation axes frozen.
    bool freezeRotation() const;
    void setFreezeRotation(bool on);

    Vec3 velocity() const;             // m/s, world
    void setVelocity(Vec3 metresPerSecond);
    Vec3 angularVelocity() const;      // rad/s, world
    void setAngularVelocity(Vec3 radiansPerSecond);

    // The body's pose (its object's origin), world.
    Vec3 position() const;
    Quat rotation() const;
    // Teleports the body and its object; velocities are kept.
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    // The same as setPosition / setRotation (a kinematic body arrives at the next step's pose).
    void movePosition(Vec3 world) { setPosition(world); }
    void moveRotation(Quat world) { setRotation(world); }
    // Puts the body and its object on a pose at rest: both velocities become zero.
    void teleport(Vec3 position, Quat rotation);
    // Both velocities become zero (the "Stop" operation).
    void Stop();

    // Forces and torques in world axes; continuous modes act over the next step only.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // A force along the body's own axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Velocity of the body's material at a world point (m/s).
    Vec3 pointVelocity(Vec3 worldPoint) const;
    bool isSleeping() const;

    // Whether the body is in the world now (the component is enabled on an active object).
    bool hasBody() const { return !body_.empty(); }
    BodyId bodyId() const { return body_; }

    void onEnable() override;
    void onDisable() override;

    static void bind(ClassBuilder<Rigidbody>& b);

private:
    friend class PhysicsService;
    BodyDesc desc_;         // the values while there is no body
    Vec3 velocity_{0.f};    // given before the body exists
    Vec3 angularVelocity_{0.f};
    BodyId body_;
    Vec3 syncedPosition_{0.f};  // the object's pose as the service last left it
    Quat syncedRotation_{1.f, 0.f, 0.f, 0.f};
    std::int32_t slot_ = -1;
};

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
    std::int32_t slot_ = -1;
};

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
    Vec3 size_{1.f};
};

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
    float height_ = 2.f;
    int direction_ = 1;
};

// Triangles for mesh colliders, shared by name (code or a content loader fills it).
struct CollisionMesh : AssetBase {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
};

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

// Where a query met a collider.
struct RaycastHit {
    Vec3 point{0.f};   // world, m
    Vec3 normal{0.f};  // world, unit
    float distance = 0.f;  // m from the origin along the direction
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // empty for a static collider
    ObjRef object;             // the collider's object
};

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

// One pair of layers for PhysicsSettings.
struct LayerPair {
    static constexpr const char* kRecordName = "LayerPair";
    int a = 0;
    int b = 0;
    static void bind(RecordBuilder<LayerPair>& b) { b.field("a", &LayerPair::a).field("b", &LayerPair::b); }
};

// A scene's world settings: when enabled it sets gravity and the whole layer
// collision matrix (every pair collides except the listed ones). They stay
// until another scene's settings change them.
class PhysicsSceneSettings : public Component {
    ENG_COMPONENT(PhysicsSceneSettings)
public:
    Vec3 gravity{0.f, -9.81f, 0.f};
    std::vector<LayerPair> ignoreCollisions;

    void onEnable() override;
    static void bind(ClassBuilder<PhysicsSceneSettings>& b);
};

// For platform components that act around each world step (vehicles push
// their inputs before it and place their wheels after it).
class PhysicsStepListener {
public:
    virtual void beforePhysicsStep(float dt) {}
    virtual void afterPhysicsStep(float dt) {}

protected:
    ~PhysicsStepListener() = default;
};

// Adds or removes a listener; the service never owns it.
void addPhysicsStepListener(PhysicsStepListener* listener);
void removePhysicsStepListener(PhysicsStepListener* listener);

// The engine's physics world, for platform components (a fresh one after every
// object in it has gone, so that a scene loaded twice replays the same way).
PhysicsWorld& physicsWorld();
// Changes each time physicsWorld() is replaced, so that a held handle can tell it belongs to an old world.
std::uint64_t physicsWorldSerial();
// Every enabled collider on an active object, in the order they were enabled.
std::vector<Collider*> activeColliders();

// Adds the physics service to the engine (once; later calls do nothing).
void installPhysics();

}  // namespace eng
