// Bullet-side state of PhysicsWorld, shared by the physics .cpp files of
// platform/ only. Game code includes physics_world.h and vehicle_dynamics.h.
#pragma once

#include "platform/core/id_pool.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/vehicle_dynamics.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

inline constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

inline btVector3 toBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(glm::vec3 p, glm::quat q) { return btTransform(toBt(q), toBt(p)); }

// What a Bullet collision object stands for; kept in its user index 2.
enum class ObjectRole : int { None = 0, Body = 1, Collider = 2 };

// Records in slots from an id pool, so a handle to a removed record goes stale. Each record keeps its
// generation and whether it is in use, for what reads it by slot.
template <class Record>
struct SlotList {
    std::vector<Record> items;
    IdPool ids;

    std::uint32_t add() {
        const SlotId id = ids.alloc();
        if (id.index >= items.size()) items.emplace_back();
        Record& r = items[id.index];
        r = Record{};
        r.generation = id.generation;
        r.alive = true;
        return id.index;
    }
    void remove(std::uint32_t slot) {
        Record& r = items[slot];
        ids.free({slot, r.generation});
        const std::uint32_t generation = r.generation;
        r = Record{};
        r.generation = generation;
        r.alive = false;
    }
    template <class Handle>
    Record* find(Handle h) {
        return ids.live({h.index, h.generation}) ? &items[h.index] : nullptr;
    }
    template <class Handle>
    const Record* find(Handle h) const {
        return const_cast<SlotList*>(this)->find(h);
    }
};

enum class Placement { Off, Child, Own };

struct ColliderRec {
    std::uint32_t generation = 0;
    bool alive = false;
    ColliderDesc desc;  // local pose, flags, layer, user value; the mesh is kept alive here
    std::uint32_t body = kNoSlot;
    std::unique_ptr<btTriangleIndexVertexArray> meshView;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> inner;    // a heightfield, held by `shape` at the grid's first sample
    std::unique_ptr<btCollisionObject> object;  // its own object when placed Own
    Placement placement = Placement::Off;
    int childIndex = -1;
};

struct BodyRec {
    std::uint32_t generation = 0;
    bool alive = false;
    BodyKind kind = BodyKind::Dynamic;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    glm::bvec3 freezeRotation{false};
    glm::bvec3 freezePosition{false};
    std::uint64_t userValue = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigidBody;
    std::vector<std::uint32_t> colliders;  // attach order
    std::vector<std::uint32_t> children;   // compound child index -> collider slot
    std::uint32_t groupBits = 0;  // layers of the solid children
    std::uint32_t maskBits = 0;   // layers any of them collides with
    int ownObjects = 0;           // colliders placed as their own object, moved with the body
    btVector3 force{0, 0, 0};         // continuous, N, world
    btVector3 acceleration{0, 0, 0};  // continuous, m/s^2
    btVector3 torque{0, 0, 0};        // continuous, N m
    btVector3 angularAcceleration{0, 0, 0};
    btVector3 velocityBeforeSubstep{0, 0, 0};
    bool awakeBeforeSubstep = false;
    bool awakeInStep = false;  // awake in an earlier substep of this step
    bool awake = true;  // moved by the last substep: kinematic, or dynamic and awake before or after it
    mutable bool boxPending = false;  // moved without its broadphase box following yet
    std::uint32_t vehicle = kNoSlot;
    std::uint32_t character = kNoSlot;
};

struct CharacterRec {
    std::uint32_t generation = 0;
    bool alive = false;
    CharacterDesc desc;
    std::uint32_t body = kNoSlot;
    std::uint32_t collider = kNoSlot;
    std::unique_ptr<btCapsuleShape> sweepShape;
    bool grounded = false;
    float verticalSpeed = 0.0f;
};

struct VehicleRec {
    std::uint32_t generation = 0;
    bool alive = false;
    std::unique_ptr<Vehicle> vehicle;
};

// A pair of colliders in contact (or a collider inside a trigger), keyed by slots lo < hi.
struct PairState {
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    bool trigger = false;
    bool enteredThisStep = false;
    ColliderRef a;  // lo
    ColliderRef b;  // hi
    bool reportsStay = true;  // either collider asks for stays
    std::uint32_t loBody = kNoSlot;  // the sides' bodies, which stay theirs while the pair lasts
    std::uint32_t hiBody = kNoSlot;
    glm::vec3 impulse{0.0f};
    std::vector<ContactPoint> points;
};

// Filters for queries and sweeps.
struct QueryFilter {
    std::uint32_t layerMask = kDefaultQueryMask;
    bool ignoreTriggers = false;
    std::uint32_t ignoreBody = kNoSlot;
};

struct SweepHit {
    float fraction = 1.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    std::uint32_t collider = kNoSlot;
};

// Exact first crossing of the segment from..to with a box or sphere at `pose`: the
// fraction of the segment and the world normal. False on a miss, for a segment that
// starts inside or on the shape, and for other shapes.
bool exactRayHit(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to,
                 btScalar& fraction, btVector3& normal);

class PairFilterCallback : public btOverlapFilterCallback {
public:
    explicit PairFilterCallback(const PhysicsWorld::Impl* impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const PhysicsWorld::Impl* impl_;
};

struct PhysicsWorld::Impl {
    explicit Impl(const PhysicsSettings& s);
    ~Impl();

    PhysicsSettings settings;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    PairFilterCallback pairFilter{this};

    std::array<std::uint32_t, kLayerCount> layerRows{};  // bit b of row a: layers a and b collide

    SlotList<BodyRec> bodies;
    SlotList<ColliderRec> colliders;
    SlotList<CharacterRec> characters;
    SlotList<VehicleRec> vehicles;

    std::vector<PairState> pairs;  // sorted by (lo, hi)
    std::vector<PairState> nextPairs;  // kept between steps for its storage
    std::vector<BodyId> awakeBodies;  // dynamic bodies awake during the last step
    mutable std::vector<std::uint32_t> movedBodies;  // bodies whose boxes wait for the next step or query
    StepEvents events;
    StepEvents pending;            // exits caused by removals, handed out with the next step
    mutable bool aabbsStale = false;

    // records
    bool layersCollide(int a, int b) const { return (layerRows[a] >> b) & 1u; }
    std::uint32_t colliderAt(const btCollisionObject* object, int childIndex) const;
    ColliderRef refOf(std::uint32_t collider) const;
    BodyKind motionOf(const btCollisionObject* object) const;
    btTransform bodyTransform(std::uint32_t body) const;
    btTransform colliderWorldTransform(std::uint32_t collider) const;

    // placement of colliders and bodies in the Bullet world
    Placement placementFor(const ColliderRec& c) const;
    void rebuildBody(std::uint32_t body);
    void addBodyToWorld(BodyRec& b);
    void removeBodyFromWorld(BodyRec& b);
    void placeCollider(std::uint32_t collider);  // sets up its own object when placed Own
    void unplaceOwnObject(ColliderRec& c);
    void syncOwnObjects(std::uint32_t body);
    void recomputeLayerBits(BodyRec& b);
    void refilterEverything();
    void dropPairsOf(std::uint32_t collider);  // queues exits, wakes the other side
    void wake(std::uint32_t body);
    // A body, or a collider on one, that was or is awake in this substep (kinematic bodies always are; kNoSlot is not).
    bool bodyAwake(std::uint32_t body) const;
    bool colliderAwake(std::uint32_t collider) const;
    bool objectAwake(const btCollisionObject* object) const;
    void updateMovedBoxes() const;

    // the step
    void beforeSubstep(float h);
    void gatherContacts();
    void moveCharactersByGravity(float dt);

    // queries (also used by vehicles and characters)
    void refreshAabbs() const;
    bool objectPasses(const btCollisionObject* object, const QueryFilter& filter) const;
    bool colliderPasses(std::uint32_t collider, const QueryFilter& filter) const;
    bool castRay(const btVector3& from, const btVector3& to, const QueryFilter& filter, SweepHit& hit) const;
    // A wheel's ray: exact against boxes and spheres, Bullet's convex test for other shapes.
    bool castWheelRay(const btVector3& from, const btVector3& to, const QueryFilter& filter, SweepHit& hit) const;
    bool sweep(const btConvexShape& shape, const btVector3& from, const btVector3& to, const QueryFilter& filter,
               SweepHit& hit) const;

    // characters
    glm::vec3 slideCharacter(CharacterRec& ch, glm::vec3 from, glm::vec3 motion, unsigned& hits) const;
    void placeCharacter(CharacterRec& ch, glm::vec3 position);
    bool probeGround(const CharacterRec& ch, glm::vec3 from, float distance, glm::vec3& landed) const;

    // handles
    BodyRec* body(BodyId id) { return bodies.find(id); }
    const BodyRec* body(BodyId id) const { return bodies.find(id); }
    ColliderRec* collider(ColliderId id) { return colliders.find(id); }
    const ColliderRec* collider(ColliderId id) const { return colliders.find(id); }
    BodyId bodyHandle(std::uint32_t slot) const {
        return slot == kNoSlot ? BodyId{} : BodyId{slot, bodies.items[slot].generation};
    }
};

// Bullet side of a Vehicle.
struct Vehicle::Impl {
    PhysicsWorld::Impl* world = nullptr;
    std::uint32_t chassis = kNoSlot;
    VehicleSettings settings;
    Drivetrain drivetrain;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> bullet;
    float throttle = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;

    Impl(PhysicsWorld::Impl* w, std::uint32_t chassisSlot, const VehicleSettings& s);
    ~Impl();
    void beforeSubstep(float h);
    float forwardSpeed() const;  // m/s
};

}  // namespace eng
