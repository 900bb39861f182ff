// The physics world: rigid bodies, colliders, triggers, queries, character
// controllers and raycast vehicles, advanced in fixed steps. Contact and
// trigger events are gathered during a step and handed back as lists after it,
// so nothing in the game runs inside the solver. Bullet stays behind this header.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace eng {

class Vehicle;
struct VehicleSettings;

// A small value naming a world object: a slot index plus a generation, so a
// handle to a destroyed object reads as stale instead of reaching a new one.
template <class Tag>
struct PhysicsHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object

    bool empty() const { return generation == 0; }
    auto operator<=>(const PhysicsHandle&) const = default;
};

using BodyId = PhysicsHandle<struct BodyTag>;
using ColliderId = PhysicsHandle<struct ColliderTag>;
using CharacterId = PhysicsHandle<struct CharacterTag>;
using VehicleId = PhysicsHandle<struct VehicleTag>;

// Layers 0..31; a query's default mask leaves out the ignore-raycast layer.
inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr std::uint32_t kDefaultQueryMask = ~(1u << kIgnoreRaycastLayer);

enum class BodyKind {
    Dynamic,    // moved by forces, gravity and contacts
    Kinematic,  // moved only by teleports; pushes dynamic bodies, is not pushed
    Static,     // never moves by itself; a holder for static colliders placed together
};

// How a force or torque is read: continuous ones act over the next step only.
enum class ForceMode {
    Force,           // N (N m), continuous, divided by mass (inertia)
    Acceleration,    // m/s^2 (rad/s^2), continuous, mass ignored
    Impulse,         // N s (N m s), instant, divided by mass (inertia)
    VelocityChange,  // m/s (rad/s), instant, mass ignored
};

// Creation values of a body.
struct BodyDesc {
    BodyKind kind = BodyKind::Dynamic;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = 1.0f;          // kg, dynamic bodies only, must be above 0
    float drag = 0.0f;          // 1/s: velocity is multiplied by 1 / (1 + drag * step) every step
    float angularDrag = 0.05f;  // 1/s, the same rule for the angular velocity
    bool useGravity = true;
    glm::bvec3 freezeRotation{false};  // per world axis
    glm::bvec3 freezePosition{false};  // per world axis
    std::uint64_t userValue = 0;       // handed back in events and queries
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh, Heightfield };

// Triangle meshes and height grids collide only from static or kinematic bodies.
inline bool concaveShape(ShapeKind k) { return k == ShapeKind::Mesh || k == ShapeKind::Heightfield; }

// A grid of ground heights in the collider's frame: sample (i, j) stands at
// (i * spacingX, heights[j * columns + i], j * spacingZ). Each cell is split
// into two triangles along its diagonal from sample (i, j) to (i + 1, j + 1),
// as a mesh built from the same samples would be.
struct HeightGrid {
    int columns = 0;                         // samples along x, at least 2
    int rows = 0;                            // samples along z, at least 2
    float spacingX = 1.0f, spacingZ = 1.0f;  // m
    std::vector<float> heights;              // rows * columns, m
};

// Vertices and triangles (three indices each) of a static mesh collider, in the collider's frame.
struct TriangleMesh {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
};

// Creation values of a collider. Offset and rotation are relative to the
// owning body, or the world pose when the collider has no body.
struct ColliderDesc {
    ShapeKind shape = ShapeKind::Box;
    glm::vec3 halfExtents{0.5f};  // m, box
    float radius = 0.5f;          // m, sphere and capsule
    float height = 2.0f;          // m, capsule: full length along local Y, caps included
    std::shared_ptr<const TriangleMesh> mesh;  // mesh; static or kinematic bodies only
    std::shared_ptr<const HeightGrid> heights;  // heightfield; static or kinematic bodies only
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool trigger = false;
    bool enabled = true;
    int layer = 0;  // 0..31
    std::uint64_t userValue = 0;
    // Stay events for a solid pair are made when either side asks for them.
    bool reportsStay = true;
};

// One side of a contact or trigger pair, with the user values for both the collider and its body.
struct ColliderRef {
    ColliderId collider;
    BodyId body;                    // empty for a collider without a body
    std::uint64_t colliderUser = 0;
    std::uint64_t bodyUser = 0;     // 0 without a body
};

struct ContactPoint {
    glm::vec3 point{0.0f};   // world, m
    glm::vec3 normal{0.0f};  // world, unit, pointing from b towards a
    float separation = 0.0f; // m, negative when overlapping
};

enum class ContactPhase { Entered, Stay, Exited };

// A pair of solid colliders starting to touch, still touching at the end of a step, or parting.
struct CollisionEvent {
    ContactPhase phase = ContactPhase::Entered;
    ColliderRef a;
    ColliderRef b;
    glm::vec3 relativeVelocity{0.0f};  // m/s, a's body minus b's; at impact for Entered
    glm::vec3 impulse{0.0f};           // N s applied on a by the contact during the step
    std::vector<ContactPoint> contacts;  // empty for Exited
};

// A collider entering or leaving a trigger (once per entry, once per exit).
struct TriggerEvent {
    bool entered = true;  // false: left
    ColliderRef trigger;
    ColliderRef other;
};

// Everything that happened during one step, in the order it happened.
struct StepEvents {
    std::vector<TriggerEvent> triggers;
    std::vector<CollisionEvent> collisions;
};

// Options of a raycast or sphere cast.
struct QueryOptions {
    std::uint32_t layerMask = kDefaultQueryMask;
    bool ignoreTriggers = false;
};

struct RayHit {
    glm::vec3 point{0.0f};   // world, m
    glm::vec3 normal{0.0f};  // world, unit
    float distance = 0.0f;   // m along the ray from its origin
    ColliderRef collider;
};

// Creation values of a capsule character controller.
struct CharacterDesc {
    glm::vec3 position{0.0f};  // capsule centre, world
    float radius = 0.4f;       // m
    float height = 1.8f;       // m, caps included
    float slopeLimitDegrees = 45.0f;  // steeper ground is a wall
    float stepOffset = 0.3f;   // m, highest step climbed without jumping
    float skinWidth = 0.02f;   // m kept between the capsule and what it touches
    bool useGravity = true;    // each step the character falls unless it stands on ground
    int layer = 0;
    std::uint64_t userValue = 0;
};

// What a character move touched (bits).
enum CharacterHit : unsigned { kHitNone = 0, kHitSides = 1, kHitAbove = 2, kHitBelow = 4 };

// World-wide settings.
struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // m/s^2
    int substeps = 1;  // internal steps per step(); forces, drag and events are applied per substep
};

// The simulation. Owns every body, collider, character and vehicle created in
// it; handles stay small values and go stale when their object is destroyed.
// Calls that write refuse a non-finite value with a warning and keep the state.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances the world by exactly one step of `seconds` (the engine uses 0.02 s).
    void step(float seconds);
    // Events of the last step, plus the exits caused by removals since the step before it.
    const StepEvents& events() const;

    void setGravity(glm::vec3 gravity);
    glm::vec3 gravity() const;

    // Collision between two layers on or off (symmetric); all pairs collide at first.
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool layersCollide(int layerA, int layerB) const;

    // ---- bodies
    // Returns an empty id (and a warning) for a non-finite pose or a dynamic mass that is not above 0.
    BodyId createBody(const BodyDesc& desc);
    // Its colliders stay, as static colliders at their current world pose.
    void destroyBody(BodyId body);
    bool contains(BodyId body) const;

    BodyKind kind(BodyId body) const;
    // Switches between dynamic and kinematic; static bodies stay static.
    void setKinematic(BodyId body, bool kinematic);
    bool isKinematic(BodyId body) const;

    glm::vec3 position(BodyId body) const;
    glm::quat rotation(BodyId body) const;
    // Teleports; the velocity is kept.
    void setPosition(BodyId body, glm::vec3 position);
    void setRotation(BodyId body, glm::quat rotation);
    // Puts a kinematic body on a pose (at rest, as a teleport). Its broadphase box
    // follows in the next step's own pass, or before the next query, so that many
    // bodies moved every step cost one box update each.
    void moveKinematic(BodyId body, glm::vec3 position, glm::quat rotation);

    glm::vec3 velocity(BodyId body) const;         // m/s
    glm::vec3 angularVelocity(BodyId body) const;  // rad/s, world
    void setVelocity(BodyId body, glm::vec3 velocity);
    void setAngularVelocity(BodyId body, glm::vec3 angularVelocity);

    float mass(BodyId body) const;
    void setMass(BodyId body, float kilograms);
    float drag(BodyId body) const;
    void setDrag(BodyId body, float drag);
    float angularDrag(BodyId body) const;
    void setAngularDrag(BodyId body, float angularDrag);
    bool useGravity(BodyId body) const;
    void setUseGravity(BodyId body, bool on);
    void setFreezeRotation(BodyId body, glm::bvec3 frozen);
    void setFreezePosition(BodyId body, glm::bvec3 frozen);
    std::uint64_t userValue(BodyId body) const;

    void addForce(BodyId body, glm::vec3 force, ForceMode mode = ForceMode::Force);
    // A force at a world point also turns the body about its centre.
    void addForceAtPosition(BodyId body, glm::vec3 force, glm::vec3 point, ForceMode mode = ForceMode::Force);
    void addTorque(BodyId body, glm::vec3 torque, ForceMode mode = ForceMode::Force);
    // Velocity of the body's material at a world point.
    glm::vec3 pointVelocity(BodyId body, glm::vec3 point) const;
    bool isSleeping(BodyId body) const;
    // The dynamic bodies awake during the last step (the only ones it can have moved), in slot order.
    const std::vector<BodyId>& bodiesMovedByLastStep() const;

    // ---- colliders
    // A collider on `body`, or a static one when `body` is empty. Returns an
    // empty id (and a warning) for a bad shape, layer or pose, or a mesh on a dynamic body.
    ColliderId createCollider(const ColliderDesc& desc, BodyId body = {});
    // A trigger that held it reports it as left at the next step.
    void destroyCollider(ColliderId collider);
    bool contains(ColliderId collider) const;

    // Moves the collider to another body (or none: static at the given world pose).
    void attachCollider(ColliderId collider, BodyId body, glm::vec3 offset, glm::quat rotation);
    BodyId colliderBody(ColliderId collider) const;
    void setColliderPose(ColliderId collider, glm::vec3 offset, glm::quat rotation);
    void setColliderEnabled(ColliderId collider, bool enabled);
    bool colliderEnabled(ColliderId collider) const;
    void setColliderTrigger(ColliderId collider, bool trigger);
    bool colliderTrigger(ColliderId collider) const;
    void setColliderReportsStay(ColliderId collider, bool reports);
    void setColliderLayer(ColliderId collider, int layer);
    int colliderLayer(ColliderId collider) const;
    std::uint64_t colliderUserValue(ColliderId collider) const;
    // World pose of the collider's frame.
    glm::vec3 colliderPosition(ColliderId collider) const;

    // ---- queries (maxDistance may be infinite)
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const QueryOptions& options = {}) const;
    // The ray a vehicle's wheel casts: the same hits as raycast, with boxes and
    // spheres met by an exact test instead of Bullet's general convex one.
    std::optional<RayHit> wheelRaycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       const QueryOptions& options = {}) const;
    // Every collider the ray crosses, nearest first.
    std::vector<RayHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                   const QueryOptions& options = {}) const;
    // A sphere swept along the ray; colliders it overlaps at its start are not reported.
    std::optional<RayHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                     const QueryOptions& options = {}) const;

    // ---- character controllers (a kinematic capsule body with one collider)
    CharacterId createCharacter(const CharacterDesc& desc);
    void destroyCharacter(CharacterId character);
    bool contains(CharacterId character) const;
    // Moves by `delta` (m, world), sliding along what it meets and climbing steps; returns CharacterHit bits.
    unsigned moveCharacter(CharacterId character, glm::vec3 delta);
    bool isGrounded(CharacterId character) const;
    glm::vec3 characterPosition(CharacterId character) const;
    void setCharacterPosition(CharacterId character, glm::vec3 position);
    // Fall speed from gravity, m/s (negative while falling).
    float characterVerticalSpeed(CharacterId character) const;
    BodyId characterBody(CharacterId character) const;
    ColliderId characterCollider(CharacterId character) const;

    // ---- raycast vehicles on a dynamic chassis body
    // Empty id (and a warning) when the chassis is not dynamic or already drives a vehicle.
    VehicleId createVehicle(BodyId chassis, const VehicleSettings& settings);
    void destroyVehicle(VehicleId vehicle);
    // The vehicle, owned by the world; null for a stale id.
    Vehicle* vehicle(VehicleId vehicle);
    const Vehicle* vehicle(VehicleId vehicle) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
