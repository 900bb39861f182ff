/*
 * Runs a rigid-body world on Bullet behind handles made of a slot and a generation. Callers create
 * bodies and colliders, push them about between steps, call step() and then read events(). A
 * collider is either a child of its body's compound shape or a collision object of its own, and
 * changes to it go through taking it out and placing it afresh, because Bullet filters a pair when
 * it first forms. step() splits the time into substeps; after each one gatherContacts() merges
 * Bullet's contacts with the sorted list of touching pairs and turns the differences into entry
 * and exit events. Exits caused between steps wait in a pending list and come out with the next
 * step.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/physics/internal/physics_world_impl.h"
#include "platform/physics/vehicle_dynamics.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace eng {
namespace {

// Solid pairs closer than this start touching. Once touching, a pair lasts as long
// as Bullet keeps a contact point for it (a little further), so a resting body that
// pops a hair off the ground does not flicker between exit and entry.
constexpr float kContactOffset = 0.01f;
constexpr float kFriction = 0.8f;  // Bullet multiplies the two sides: 0.64 for a pair

// The three overloads guard the public calls below: one NaN or infinity inside the solver would
// spread to whatever the body touches.
bool finite(float v) { return std::isfinite(v); }
bool finite(glm::vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(glm::quat q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

// A usable rotation: finite and not near zero length; returned normalised.
bool usableRotation(glm::quat q, glm::quat& out) {
    // The finite test comes first, and the length test is written as a negated comparison so that
    // a NaN length is refused as well. A quaternion of length 2 with only w set comes out as the
    // identity.
    if (!finite(q)) return false;
    float len = glm::length(q);
    if (!(len > 1e-6f)) return false;
    out = q / len;
    return true;
}

// Returns void so that a setter can log and leave in one statement, as in "return refuse(...)".
// The slot is printed without its generation.
void refuse(const char* what, const char* object, std::uint32_t slot) {
    log::warning(std::string("physics: refused ") + what + " for " + object + " " + std::to_string(slot));
}

// Used by calls that would change something. Getters answer a stale handle with a neutral value
// and stay silent, as do destroyBody and destroyCollider.
void staleHandle(const char* call) {
    log::warning(std::string("physics: ") + call + " on a destroyed or unknown object");
}

// Children of one body may sit on different layers, so the broadphase test on
// whole bodies is refined here, per pair of child shapes.
bool childShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    // createCollider stores the world and the collider's slot in each shape it makes. The compound
    // built by rebuildBody carries neither, so a null pointer here means "no layer known" and the
    // pair goes on to the finer tests.
    auto* w0 = static_cast<const PhysicsWorld::Impl*>(s0->getUserPointer());
    auto* w1 = static_cast<const PhysicsWorld::Impl*>(s1->getUserPointer());
    if (!w0 || w0 != w1) return true;
    const auto& items = w0->colliders.items;
    auto i0 = static_cast<std::size_t>(s0->getUserIndex());
    auto i1 = static_cast<std::size_t>(s1->getUserIndex());
    if (i0 >= items.size() || i1 >= items.size()) return true;
    // Take a body with children on layers 3 and 5 against a collider on layer 8, where 5 and 8
    // ignore each other. The broadphase lets the whole body through because of layer 3, and this
    // line then drops the child on layer 5.
    return w0->layersCollide(items[i0].desc.layer, items[i1].desc.layer);
}

// Bullet predicts the motion of every body, asleep or not, each step. A sleeping
// body stands still (Bullet zeroes its velocities when it goes to sleep), so only
// awake ones are predicted; a pile of resting props then costs next to nothing.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // Follows Bullet's own loop with the isActive() test added. Bullet's damping stays at the 0
    // that createBody leaves it with, since drag is applied in beforeSubstep.
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }

    // Bullet gives a kinematic body the velocity that takes it from its last pose to
    // this one. Ours are teleported (both poses set together, see moveKinematic), so
    // that velocity is nought; it is set as such instead of worked out from two
    // matrices for every kinematic body, every step.
    void saveKinematicState(btScalar) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
    }
};

}  // namespace

// ---------------------------------------------------------------- filter

bool PairFilterCallback::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    // Decides whether two overlapping boxes become a pair. Bullet asks when the overlap is first
    // found and not again while it lasts, so a change of layer, motion or owner must put the
    // objects into the world afresh to be noticed.
    auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const PhysicsWorld::Impl& w = *impl_;

    // What the filter needs to know of one object, whether it stands for a whole body or a single
    // collider. The defaults describe a static thing on no layer, which can pair with nothing.
    struct Side {
        std::uint32_t body = kNoSlot;
        bool trigger = false;
        BodyKind motion = BodyKind::Static;
        std::uint32_t group = 0;
        std::uint32_t mask = 0;
    };
    // Fills a side from the object's role and slot. Returns false for an object of another role,
    // and such an object gets no pairs through this filter.
    auto describe = [&](const btCollisionObject* o, Side& s) {
        auto role = static_cast<ObjectRole>(o->getUserIndex2());
        auto slot = static_cast<std::uint32_t>(o->getUserIndex());
        // A body stands for its child colliders together, so it brings the union of their layers.
        // Without children both bit sets are 0 and the mask test below refuses it.
        if (role == ObjectRole::Body) {
            const BodyRec& b = w.bodies.items[slot];
            s.body = slot;
            s.motion = b.kind;
            s.group = b.groupBits;
            s.mask = b.maskBits;
            return true;
        }
        // A collider with its own object brings its exact layer, and takes its motion from the
        // body it rides on. Without a body it counts as static.
        if (role == ObjectRole::Collider) {
            const ColliderRec& c = w.colliders.items[slot];
            s.body = c.body;
            s.trigger = c.desc.trigger;
            s.motion = c.body == kNoSlot ? BodyKind::Static : w.bodies.items[c.body].kind;
            s.group = 1u << c.desc.layer;
            s.mask = w.layerRows[c.desc.layer];
            return true;
        }
        return false;
    };
    Side a, b;
    if (!describe(o0, a) || !describe(o1, b)) return false;
    // Colliders of one body do not meet each other, for instance a trigger placed around the solid
    // shape it belongs to.
    if (a.body != kNoSlot && a.body == b.body) return false;
    if (a.trigger && b.trigger) return false;
    // Testing one direction is enough because ignoreLayerCollision keeps the layer table
    // symmetric.
    if ((a.mask & b.group) == 0) return false;
    // Two solids matter to the solver only if one of them can be pushed, so kinematic against
    // static or kinematic yields no pair and no collision event.
    if (!a.trigger && !b.trigger) return a.motion == BodyKind::Dynamic || b.motion == BodyKind::Dynamic;
    // A trigger pushes nothing, so here a kinematic side is enough: a kinematic body entering a
    // static trigger is reported, while a static collider inside a static trigger is not.
    return a.motion != BodyKind::Static || b.motion != BodyKind::Static;
}

// ---------------------------------------------------------------- impl basics

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s) {
    // step() divides the time by this number, so it must be at least 1.
    if (settings.substeps < 1) settings.substeps = 1;
    // Pools sized for the contacts a level has at once (a bus, its wheels, a few cars and pedestrians), not
    // Bullet's 4096 of each: every element of a pool is touched when it is made, which cost a tenth of a scene
    // load. Past the pool Bullet takes memory from the heap as it needs it.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    // The order follows the constructors: the dispatcher needs the configuration, and the world
    // takes raw pointers to the four parts made before it.
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Overlaps are looked for in the broadphase's collide pass and not each time a box is set, so
    // moving a box several times between steps costs one search.
    broadphase->m_deferedcollide = true;
    // A moving box is stretched ahead of its motion by half its size, so a car or a
    // body that moves a little each step is reinserted in the tree every few steps
    // instead of every step. Only candidate pairs grow; contacts come from the shapes.
    broadphase->m_prediction = 1;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
    world->setGravity(toBt(settings.gravity));
    // Push overlaps apart by position only, never by velocity: a hard landing then
    // settles instead of popping back up off the ground.
    world->getSolverInfo().m_splitImpulse = 1;
    // Bullet gives an overlap a negative distance and compares it with this threshold. At 0 even a
    // 1 mm overlap is resolved by position; at Bullet's default of -0.04 it would still be
    // resolved through velocity.
    world->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    // Boxes of sleeping objects are then skipped in Bullet's update pass, which is why code that
    // moves an object outside a step updates its box itself.
    world->setForceUpdateAllAabbs(false);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    // At the start each layer meets each other layer; ignoreLayerCollision clears bits from here.
    layerRows.fill(kAllLayers);
    // These two hooks are globals of Bullet, shared by the worlds in the process. Each world
    // installs the same function, which finds its world through the shapes and so works for
    // several at once.
    gCompoundChildShapePairCallback = &childShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &childShapesMayTouch;
}

// The Bullet world holds raw pointers to the objects, so they are taken out before their records
// are freed.
PhysicsWorld::Impl::~Impl() {
    // Vehicles first: their actions point at chassis bodies.
    for (VehicleRec& v : vehicles.items) v.vehicle.reset();
    for (ColliderRec& c : colliders.items) {
        // The object of a disabled collider is kept for reuse but is not in the world, hence the
        // test on placement as well as on the pointer.
        if (c.object && c.placement == Placement::Own) world->removeCollisionObject(c.object.get());
    }
    for (BodyRec& b : bodies.items) {
        if (b.alive && b.rigidBody) world->removeRigidBody(b.rigidBody.get());
    }
    // Bodies go before colliders because a body's compound, or the body itself, points at shapes
    // the collider records own.
    bodies.items.clear();
    colliders.items.clear();
}

// Turns one side of a contact into a collider slot. For a body the child index works because
// rebuildBody fills children in the same order as the compound.
std::uint32_t PhysicsWorld::Impl::colliderAt(const btCollisionObject* object, int childIndex) const {
    auto role = static_cast<ObjectRole>(object->getUserIndex2());
    auto slot = static_cast<std::uint32_t>(object->getUserIndex());
    if (role == ObjectRole::Collider) return slot;
    if (role != ObjectRole::Body) return kNoSlot;
    const BodyRec& b = bodies.items[slot];
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < b.children.size()) return b.children[childIndex];
    // When the single child's shape is used directly as the body's shape, Bullet gives no child
    // index, and that child is the answer. With several children and no valid index the contact
    // cannot be assigned, so gatherContacts drops it.
    if (b.children.size() == 1) return b.children[0];
    return kNoSlot;
}

// Copies handles and user values out of the records, so an event can still name both sides after
// one of them has been destroyed.
ColliderRef PhysicsWorld::Impl::refOf(std::uint32_t slot) const {
    const ColliderRec& c = colliders.items[slot];
    ColliderRef r;
    r.collider = ColliderId{slot, c.generation};
    r.colliderUser = c.desc.userValue;
    if (c.body != kNoSlot) {
        r.body = bodyHandle(c.body);
        r.bodyUser = bodies.items[c.body].userValue;
    }
    return r;
}

// The motion that matters for a collider is that of the body it rides on. Colliders without a
// body, and objects of an unknown role, count as static.
BodyKind PhysicsWorld::Impl::motionOf(const btCollisionObject* object) const {
    auto role = static_cast<ObjectRole>(object->getUserIndex2());
    auto slot = static_cast<std::uint32_t>(object->getUserIndex());
    if (role == ObjectRole::Body) return bodies.items[slot].kind;
    if (role == ObjectRole::Collider) {
        std::uint32_t b = colliders.items[slot].body;
        return b == kNoSlot ? BodyKind::Static : bodies.items[b].kind;
    }
    return BodyKind::Static;
}

btTransform PhysicsWorld::Impl::bodyTransform(std::uint32_t slot) const {
    return bodies.items[slot].rigidBody->getWorldTransform();
}

// The offset has two meanings: a pose in the body's axes when there is a body, and the pose in the
// world when there is none. Code that changes the owner must set it to suit.
btTransform PhysicsWorld::Impl::colliderWorldTransform(std::uint32_t slot) const {
    const ColliderRec& c = colliders.items[slot];
    btTransform local = toBt(c.desc.offset, c.desc.rotation);
    if (c.body == kNoSlot) return local;
    return bodyTransform(c.body) * local;
}

// Accepts kNoSlot so that callers can pass a collider's body without looking. Waking also restarts
// the time Bullet waits before it lets the body sleep.
void PhysicsWorld::Impl::wake(std::uint32_t slot) {
    if (slot == kNoSlot) return;
    BodyRec& b = bodies.items[slot];
    if (b.kind == BodyKind::Dynamic && b.rigidBody) b.rigidBody->activate(true);
}

// Reads the flag step() set after the latest substep, not Bullet's present state. Kinematic bodies
// count as awake there; static ones and a missing body do not.
bool PhysicsWorld::Impl::bodyAwake(std::uint32_t slot) const { return slot != kNoSlot && bodies.items[slot].awake; }

bool PhysicsWorld::Impl::colliderAwake(std::uint32_t slot) const { return bodyAwake(colliders.items[slot].body); }

bool PhysicsWorld::Impl::objectAwake(const btCollisionObject* object) const {
    auto role = static_cast<ObjectRole>(object->getUserIndex2());
    auto slot = static_cast<std::uint32_t>(object->getUserIndex());
    if (role == ObjectRole::Body) return bodies.items[slot].awake;
    if (role == ObjectRole::Collider) return colliderAwake(slot);
    return false;
}

// Brings the boxes of bodies moved by moveKinematic up to date. The list may still hold the slot
// of a body destroyed since, hence the check on alive.
void PhysicsWorld::Impl::updateMovedBoxes() const {
    for (std::uint32_t slot : movedBodies) {
        const BodyRec& b = bodies.items[slot];
        if (!b.alive || !b.boxPending) continue;
        b.boxPending = false;
        if (b.rigidBody->isInWorld()) world->updateSingleAabb(b.rigidBody.get());
        for (std::uint32_t cs : b.colliders) {
            const ColliderRec& c = colliders.items[cs];
            if (c.placement == Placement::Own) world->updateSingleAabb(c.object.get());
        }
    }
    movedBodies.clear();
}

// ---------------------------------------------------------------- placement

Placement PhysicsWorld::Impl::placementFor(const ColliderRec& c) const {
    // Off means nowhere in the world, Own a collision object of its own, Child a part of the
    // body's compound. A trigger needs its own object because Bullet switches contact response off
    // per object, not per shape. Mesh and height shapes stay out of the compound too.
    if (!c.desc.enabled) return Placement::Off;
    if (c.body == kNoSlot || c.desc.trigger || concaveShape(c.desc.shape)) return Placement::Own;
    return Placement::Child;
}

// Joins the layers of the children: on layers 2 and 5 groupBits becomes 4 + 32 = 36, and maskBits
// holds what either of them may meet. That is wider than any one child allows; childShapesMayTouch
// narrows it per pair.
void PhysicsWorld::Impl::recomputeLayerBits(BodyRec& b) {
    b.groupBits = 0;
    b.maskBits = 0;
    for (std::uint32_t slot : b.children) {
        int layer = colliders.items[slot].desc.layer;
        b.groupBits |= 1u << layer;
        b.maskBits |= layerRows[layer];
    }
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& b) {
    if (b.rigidBody->isInWorld()) world->removeRigidBody(b.rigidBody.get());
}

// Expects the body to be out of the world, and writes its kind, mass, freezes and gravity from the
// record. Going out and in again is how a change of any of these that Bullet reads on entry takes
// effect. A dynamic body keeps its velocity through it and comes back awake.
void PhysicsWorld::Impl::addBodyToWorld(BodyRec& b) {
    btRigidBody& rb = *b.rigidBody;
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    rb.setCollisionFlags(flags);

    if (b.kind == BodyKind::Dynamic) {
        btVector3 inertia(0, 0, 0);
        // An empty compound has no extent to work an inertia out from, so the call is skipped and
        // the fallback below supplies one.
        if (!b.children.empty()) rb.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        // A body with no solid shape (triggers only) still needs to turn sensibly.
        if (!(inertia.x() > 0 && inertia.y() > 0 && inertia.z() > 0)) {
            // This equals the inertia of a solid sphere of radius 0.5 m (0.4 * m * 0.25); a 10 kg
            // body gets 1 on each axis. A zero on an axis would mean to Bullet that the body
            // cannot turn about it.
            btScalar i = 0.1f * b.mass;
            inertia.setValue(i, i, i);
        }
        rb.setMassProps(b.mass, inertia);
    } else {
        // Mass 0 tells Bullet that nothing can push the body. The real mass stays in the record
        // for a later return to dynamic, and the velocities are cleared so that no old speed
        // survives the change.
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    rb.setLinearFactor(btVector3(b.freezePosition.x ? 0 : 1, b.freezePosition.y ? 0 : 1, b.freezePosition.z ? 0 : 1));
    rb.setAngularFactor(btVector3(b.freezeRotation.x ? 0 : 1, b.freezeRotation.y ? 0 : 1, b.freezeRotation.z ? 0 : 1));
    if (b.useGravity) {
        // With the flag clear, addRigidBody gives a dynamic body the world's gravity; with it set,
        // the body keeps the zero written here.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    // setMassProps stores the inertia in the body's own axes; this turns it into world axes for
    // the present rotation, and so has to come after it.
    rb.updateInertiaTensor();
    world->addRigidBody(&rb);
    if (!b.useGravity) rb.setGravity(btVector3(0, 0, 0));

    if (b.kind == BodyKind::Kinematic || b.vehicle != kNoSlot || b.character != kNoSlot) {
        // These must not fall asleep on their own: kinematic bodies are moved by the caller, and
        // vehicles and characters are driven from outside the solver.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else if (b.kind == BodyKind::Dynamic) {
        // activate() cannot lift DISABLE_DEACTIVATION, because Bullet's ordinary state change
        // refuses to leave it. Without the forced change a body that was kinematic before would
        // stay awake for good.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
}

// Bullet keeps child indices in cached contacts, so a body whose set of solid
// colliders changes gets a fresh compound and a fresh place in the world.
void PhysicsWorld::Impl::rebuildBody(std::uint32_t slot) {
    // Requires the placement of the body's colliders to be settled already, since it picks the
    // children by it. Dynamic bodies come back awake.
    BodyRec& b = bodies.items[slot];
    removeBodyFromWorld(b);
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
    b.children.clear();
    for (std::uint32_t cs : b.colliders) {
        ColliderRec& c = colliders.items[cs];
        if (c.placement != Placement::Child) continue;
        // The index is read before the child is added, so it is the place the child is about to
        // take: 0 for the first, 1 for the second.
        c.childIndex = compound->getNumChildShapes();
        compound->addChildShape(toBt(c.desc.offset, c.desc.rotation), c.shape.get());
        b.children.push_back(cs);
    }
    // One collider sitting on the body's origin is the body's shape itself: Bullet's
    // shape-pair routines are much cheaper than its compound ones.
    const ColliderRec* only = b.children.size() == 1 ? &colliders.items[b.children[0]] : nullptr;
    // The comparison is exact on purpose of correctness: a direct shape has no offset to apply. A
    // pose that is merely close to the identity goes through the compound, which gives the right
    // result at a higher cost.
    bool direct = only && only->desc.offset == glm::vec3(0.0f) && only->desc.rotation == glm::quat(1, 0, 0, 0);
    // The new shape is set before the old compound is released on the next line, so the body does
    // not point at freed memory in between.
    b.rigidBody->setCollisionShape(direct ? only->shape.get() : static_cast<btCollisionShape*>(compound.get()));
    b.compound = std::move(compound);
    recomputeLayerBits(b);
    addBodyToWorld(b);
}

// The broadphase handle tells whether the object is in the world, so calling this twice or for a
// child collider does nothing. The object itself is kept for placeCollider to use again.
void PhysicsWorld::Impl::unplaceOwnObject(ColliderRec& c) {
    if (c.object && c.object->getBroadphaseHandle()) world->removeCollisionObject(c.object.get());
}

// Puts a collider with its own object into the world at its present pose; for the other placements
// it returns at once, so callers need not check. The object must be out of the world at this
// point.
void PhysicsWorld::Impl::placeCollider(std::uint32_t slot) {
    ColliderRec& c = colliders.items[slot];
    if (c.placement != Placement::Own) return;
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(static_cast<int>(slot));
        c.object->setUserIndex2(static_cast<int>(ObjectRole::Collider));
        c.object->setFriction(kFriction);
    }
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    BodyKind motion = c.body == kNoSlot ? BodyKind::Static : bodies.items[c.body].kind;
    // On a moving body, even a dynamic one, the object is marked kinematic: syncOwnObjects carries
    // it along and the solver does not move it.
    int flags = motion == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c.desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    btTransform t = colliderWorldTransform(slot);
    o.setWorldTransform(t);
    // Both poses are set alike so that Bullet sees no motion from wherever the object was before.
    o.setInterpolationWorldTransform(t);
    // The groups given here let everything through; the real choice is made by PairFilterCallback
    // from the records.
    world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (motion == BodyKind::Static) {
        // Static objects sleep, and the others share their body's state. Bullet skips pairs whose
        // two sides are both inactive, so a resting body's trigger costs nothing against the
        // ground.
        o.forceActivationState(ISLAND_SLEEPING);
    } else {
        o.forceActivationState(bodies.items[c.body].rigidBody->getActivationState());
    }
}

// Carries the body's own-object colliders to its present pose and activation state. It leaves the
// boxes alone, so callers outside a step have to update them or queue them.
void PhysicsWorld::Impl::syncOwnObjects(std::uint32_t slot) {
    BodyRec& b = bodies.items[slot];
    // The count is kept by createCollider, attach() and detach(), and spares most bodies the walk
    // over their colliders.
    if (b.ownObjects == 0) return;
    const btTransform& bt = b.rigidBody->getWorldTransform();
    int state = b.rigidBody->getActivationState();
    for (std::uint32_t cs : b.colliders) {
        ColliderRec& c = colliders.items[cs];
        if (c.placement != Placement::Own) continue;
        btTransform t = bt * toBt(c.desc.offset, c.desc.rotation);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        if (b.kind != BodyKind::Static && c.object->getActivationState() != state) c.object->forceActivationState(state);
    }
}

// Takes everything out and puts it back, so that each pair is formed anew under the changed layer
// table. It also wakes the dynamic bodies, so it is costly in a large scene.
void PhysicsWorld::Impl::refilterEverything() {
    for (BodyRec& b : bodies.items) {
        if (!b.alive) continue;
        recomputeLayerBits(b);
        removeBodyFromWorld(b);
        addBodyToWorld(b);
    }
    for (std::uint32_t i = 0; i < colliders.items.size(); ++i) {
        ColliderRec& c = colliders.items[i];
        if (!c.alive || c.placement != Placement::Own) continue;
        unplaceOwnObject(c);
        placeCollider(i);
    }
}

// Ends the pairs of a collider about to leave or change. The exits go to pending and are seen
// after the next step. It must run while the collider still has its old body and flags, and it
// keeps the remaining pairs in order, which gatherContacts depends on.
void PhysicsWorld::Impl::dropPairsOf(std::uint32_t slot) {
    auto keep = pairs.begin();
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (it->lo != slot && it->hi != slot) {
            if (keep != it) *keep = std::move(*it);
            ++keep;
            continue;
        }
        std::uint32_t other = it->lo == slot ? it->hi : it->lo;
        // Whatever rested on the collider has to wake, or it would hang in the air where its
        // support was.
        wake(colliders.items[other].body);
        if (it->trigger) {
            TriggerEvent e;
            e.entered = false;
            e.trigger = it->a;  // a names the trigger side of a trigger pair
            e.other = it->b;
            pending.triggers.push_back(e);
        } else {
            CollisionEvent e;
            e.phase = ContactPhase::Exited;
            e.a = it->a;
            e.b = it->b;
            pending.collisions.push_back(std::move(e));
        }
    }
    pairs.erase(keep, pairs.end());
}

// ---------------------------------------------------------------- step

void PhysicsWorld::Impl::beforeSubstep(float h) {
    // Applies drag and the pushes gathered since the last step, before Bullet moves anything.
    for (BodyRec& b : bodies.items) {
        if (!b.alive || b.kind != BodyKind::Dynamic) continue;
        btRigidBody& rb = *b.rigidBody;
        // A push wakes a body when it is given, so a sleeping body has none to apply.
        bool pushed = rb.isActive() && (!b.force.isZero() || !b.acceleration.isZero() || !b.torque.isZero() ||
                                        !b.angularAcceleration.isZero());
        // Waking an already active body restarts its sleep timer, so a steady weak push does not
        // let it doze off.
        if (pushed) rb.activate(true);
        // Remembered so that step() still counts a body as awake in the substep in which it falls
        // asleep.
        b.awakeBeforeSubstep = rb.isActive();
        if (!rb.isActive()) {
            b.velocityBeforeSubstep.setValue(0, 0, 0);
            continue;
        }
        btVector3 v = rb.getLinearVelocity();
        btVector3 w = rb.getAngularVelocity();
        // Dividing keeps the result stable for large values: drag 2 with h 0.01 scales the speed
        // by 1 / 1.02, about 0.98, and even a huge drag only brings it towards 0 without turning
        // it round.
        if (b.drag > 0) v *= btScalar(1) / (btScalar(1) + b.drag * h);
        if (b.angularDrag > 0) w *= btScalar(1) / (btScalar(1) + b.angularDrag * h);
        // Accelerations go straight into the velocity, free of mass. The factor is 0 on frozen
        // axes, so a push cannot move the body along them.
        v += b.acceleration * rb.getLinearFactor() * h;
        w += b.angularAcceleration * rb.getAngularFactor() * h;
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        // Bullet clears its forces at the end of each stepSimulation call, so the record keeps
        // them and they are handed over again for each substep.
        if (!b.force.isZero()) rb.applyCentralForce(b.force);
        if (!b.torque.isZero()) rb.applyTorque(b.torque);
        // Kept for the entry events: by the time contacts are gathered the solver has already
        // taken the impact speed away.
        b.velocityBeforeSubstep = v;
    }
    // Vehicles come after the loop over the bodies, so they see velocities with drag and
    // accelerations already in them.
    for (VehicleRec& v : vehicles.items) {
        if (v.alive) v.vehicle->impl().beforeSubstep(h);
    }
}

// Compares this substep's contacts with the pairs known before. Contacts are collected, sorted by
// collider pair and merged with the equally sorted pairs list: in both means going on, only in the
// contacts means entry, only in the list means exit. The awake flags must be set for this substep
// beforehand.
void PhysicsWorld::Impl::gatherContacts() {
    // One contact point, labelled with its two collider slots, the smaller first.
    struct Touch {
        std::uint32_t lo, hi;
        bool trigger;
        bool close;  // near enough to begin a contact
        ContactPoint point;
        glm::vec3 impulse;
    };
    // Kept between calls for its storage; it is cleared at once, so nothing carries over.
    static thread_local std::vector<Touch> touches;
    touches.clear();

    int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        int n = manifold->getNumContacts();
        // A manifold exists as soon as the boxes overlap, so it may hold no contact at all.
        if (n == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        // Bullet leaves the manifolds of a resting pair as they were; its pair is kept below.
        if (!objectAwake(o0) && !objectAwake(o1)) continue;
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        for (int i = 0; i < n; ++i) {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            // Bullet also keeps points of shapes that are near but apart. For a trigger only a
            // real overlap counts, so a distance of 0 or more is passed over.
            if (trigger && !(p.getDistance() < 0.0f)) continue;
            std::uint32_t c0 = colliderAt(o0, p.m_index0);
            std::uint32_t c1 = colliderAt(o1, p.m_index1);
            if (c0 == kNoSlot || c1 == kNoSlot || c0 == c1) continue;
            Touch t;
            t.trigger = trigger;
            t.close = trigger || p.getDistance() <= kContactOffset;
            // The smaller slot goes first so that a pair has one name whichever way round Bullet
            // lists it. With c0 = 7 and c1 = 3 the pair becomes (3, 7) and the normal is turned
            // round; the normal thus runs from hi towards lo.
            bool flip = c0 > c1;
            t.lo = flip ? c1 : c0;
            t.hi = flip ? c0 : c1;
            glm::vec3 normal = toGlm(p.m_normalWorldOnB);  // from body 1 towards body 0
            if (flip) normal = -normal;
            t.point.normal = normal;
            // Bullet gives a point on each surface; the middle between them is reported. The
            // separation is negative while the shapes overlap.
            t.point.point = toGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
            t.point.separation = p.getDistance();
            // The solver's push along the normal, as felt by the lo side; the hi side receives the
            // opposite.
            t.impulse = normal * p.getAppliedImpulse();
            touches.push_back(t);
        }
    }
    // Brings the points of one pair together even when they come from several manifolds. The sort
    // is stable, so the points keep the order Bullet gave them.
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
    });

    // The new list is built in the storage of the previous one and the two are swapped at the end.
    std::vector<PairState>& next = nextPairs;
    next.clear();
    std::size_t oldIndex = 0;
    // The same events dropPairsOf makes, but into the current list, as the step is still running.
    // The sides are those recorded on entry, so an exit names exactly what its entry named.
    auto emitExit = [&](const PairState& old) {
        if (old.trigger) {
            TriggerEvent e;
            e.entered = false;
            e.trigger = old.a;
            e.other = old.b;
            events.triggers.push_back(e);
        } else {
            CollisionEvent e;
            e.phase = ContactPhase::Exited;
            e.a = old.a;
            e.b = old.b;
            events.collisions.push_back(std::move(e));
        }
    };
    // Linear velocity of the body's centre, without its spin. A collider on a kinematic or static
    // body, or on none, reads as standing still.
    auto bodyVelocity = [&](std::uint32_t collider, bool beforeSubstep) {
        std::uint32_t b = colliders.items[collider].body;
        if (b == kNoSlot) return glm::vec3(0.0f);
        const BodyRec& br = bodies.items[b];
        if (br.kind != BodyKind::Dynamic) return glm::vec3(0.0f);
        return toGlm(beforeSubstep ? br.velocityBeforeSubstep : br.rigidBody->getLinearVelocity());
    };

    // An old pair without touches has ended, unless both of its sides rest: then it holds as it was.
    auto endOrKeep = [&](PairState& old) {
        if (!bodyAwake(old.loBody) && !bodyAwake(old.hiBody)) {
            next.push_back(std::move(old));
        } else {
            emitExit(old);
        }
    };

    for (std::size_t i = 0; i < touches.size();) {
        // One round handles one run of touches with equal slots; j ends at the start of the next
        // pair.
        std::size_t j = i;
        PairState cur;
        cur.lo = touches[i].lo;
        cur.hi = touches[i].hi;
        cur.trigger = touches[i].trigger;
        bool close = false;
        for (; j < touches.size() && touches[j].lo == cur.lo && touches[j].hi == cur.hi; ++j) {
            // One point within the entry distance is enough for the whole pair. Trigger pairs
            // record neither points nor impulse.
            close = close || touches[j].close;
            if (!cur.trigger) {
                cur.points.push_back(touches[j].point);
                cur.impulse += touches[j].impulse;
            }
        }
        i = j;
        // Old pairs that sort before this one have ended.
        while (oldIndex < pairs.size() &&
               (pairs[oldIndex].lo < cur.lo || (pairs[oldIndex].lo == cur.lo && pairs[oldIndex].hi < cur.hi))) {
            endOrKeep(pairs[oldIndex++]);
        }
        // The pair was known already, so it goes on without looking at close. A pair that entered
        // at 0.008 and now stands 0.013 apart lasts while Bullet holds a point for it, whereas a
        // new pair at 0.013 would not enter. The points are replaced, but the impulse adds up over
        // the substeps of a step.
        if (oldIndex < pairs.size() && pairs[oldIndex].lo == cur.lo && pairs[oldIndex].hi == cur.hi) {
            PairState& old = pairs[oldIndex++];
            old.points = std::move(cur.points);
            old.impulse += cur.impulse;
            next.push_back(std::move(old));
            continue;
        }
        if (!close) continue;
        // A new pair. For triggers, a names the trigger.
        if (cur.trigger) {
            // The filter refuses two triggers, so one side is the trigger; if it is not lo, it is
            // hi.
            bool loTrigger = colliders.items[cur.lo].desc.trigger;
            cur.a = refOf(loTrigger ? cur.lo : cur.hi);
            cur.b = refOf(loTrigger ? cur.hi : cur.lo);
            TriggerEvent e;
            e.entered = true;
            e.trigger = cur.a;
            e.other = cur.b;
            events.triggers.push_back(e);
        } else {
            cur.a = refOf(cur.lo);
            cur.b = refOf(cur.hi);
            CollisionEvent e;
            e.phase = ContactPhase::Entered;
            e.a = cur.a;
            e.b = cur.b;
            // Velocity of a as seen from b before the impact. If a falls at 5 m/s onto static
            // ground, this is (0, -5, 0), although the solver has stopped it by now.
            e.relativeVelocity = bodyVelocity(cur.lo, true) - bodyVelocity(cur.hi, true);
            e.impulse = cur.impulse;
            e.contacts = cur.points;
            events.collisions.push_back(std::move(e));
        }
        // Stops step() from adding a stay event in the step that reported the entry.
        cur.enteredThisStep = true;
        cur.reportsStay = colliders.items[cur.lo].desc.reportsStay || colliders.items[cur.hi].desc.reportsStay;
        // The owning bodies are stored so that endOrKeep can tell whether both rest. They stay
        // right because a collider's pairs are dropped before it changes body.
        cur.loBody = colliders.items[cur.lo].body;
        cur.hiBody = colliders.items[cur.hi].body;
        next.push_back(std::move(cur));
    }
    while (oldIndex < pairs.size()) endOrKeep(pairs[oldIndex++]);
    // next was filled in slot order, kept pairs included, so pairs is sorted again for the next
    // merge.
    pairs.swap(next);
}

// A step updates the boxes before it moves the bodies, so afterwards they lag behind the poses.
// This catches up on demand, and costs nothing when neither flag nor list asks for it.
void PhysicsWorld::Impl::refreshAabbs() const {
    if (!movedBodies.empty()) updateMovedBoxes();
    if (!aabbsStale) return;
    world->updateAabbs();
    aabbsStale = false;
}

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
PhysicsWorld::~PhysicsWorld() = default;

// Advances the world by one step, cut into equal substeps, and fills events().
void PhysicsWorld::step(float seconds) {
    Impl& w = *impl_;
    // Refuses zero, negative, infinite and NaN times. The events of the previous step then stay
    // readable, and pending exits go on waiting.
    if (!(seconds > 0.0f) || !finite(seconds)) {
        log::warning("physics: refused a step of " + std::to_string(seconds) + " s");
        return;
    }
    // The two event lists trade places, so their storage is reused step after step.
    std::swap(w.events, w.pending);
    w.pending.triggers.clear();
    w.pending.collisions.clear();
    // The step's own pass over awake boxes brings the moved kinematic bodies along.
    for (std::uint32_t slot : w.movedBodies) w.bodies.items[slot].boxPending = false;
    w.movedBodies.clear();
    // The impulse of a stay is the sum over this step alone, so it starts from zero here.
    for (PairState& p : w.pairs) {
        p.enteredThisStep = false;
        p.impulse = glm::vec3(0.0f);
    }
    w.moveCharactersByGravity(seconds);

    // A step of 0.02 s with 2 substeps gives h = 0.01.
    float h = seconds / static_cast<float>(w.settings.substeps);
    w.awakeBodies.clear();
    for (int s = 0; s < w.settings.substeps; ++s) {
        w.beforeSubstep(h);
        // With 0 as the substep limit Bullet advances by exactly h in one go and does not gather
        // leftover time of its own.
        w.world->stepSimulation(h, 0, h);  // brings the boxes up to date first, then moves the bodies
        w.aabbsStale = true;
        const bool last = s + 1 == w.settings.substeps;
        for (std::uint32_t i = 0; i < w.bodies.items.size(); ++i) {
            BodyRec& b = w.bodies.items[i];
            if (!b.alive) continue;
            // A body that was awake when the substep began counts as awake even if it fell asleep
            // during it, so its last movement and its contacts are still dealt with.
            b.awake = b.kind == BodyKind::Kinematic ||
                      (b.kind == BodyKind::Dynamic && (b.awakeBeforeSubstep || b.rigidBody->isActive()));
            w.syncOwnObjects(i);
            // Lists a dynamic body once, in the last substep, if it was awake in any of them:
            // awake in the first of two and asleep in the second, awakeInStep carries it over. The
            // last substep sets the flag back to false.
            if (b.kind == BodyKind::Dynamic && (b.awake || b.awakeInStep)) {
                if (last) w.awakeBodies.push_back(BodyId{i, b.generation});
                b.awakeInStep = !last;
            }
            // Pushes are cleared after the last substep only, so a force acts over the whole step
            // however finely it is cut.
            if (!last) continue;
            // Continuous forces act over this one step only.
            b.force.setZero();
            b.acceleration.setZero();
            b.torque.setZero();
            b.angularAcceleration.setZero();
        }
        // Runs after the loop above because it reads the awake flags set there.
        w.gatherContacts();
    }

    // Stays are reported once per step, after the substeps, and only for pairs one of whose
    // colliders asked for them. Resting pairs are included, with the points they had and an
    // impulse of 0.
    for (const PairState& p : w.pairs) {
        if (p.trigger || p.enteredThisStep) continue;
        if (!p.reportsStay) continue;
        CollisionEvent e;
        e.phase = ContactPhase::Stay;
        e.a = p.a;
        e.b = p.b;
        // Reads the velocity after the step, unlike an entry, which reports the speed before the
        // impact. The body is looked up by handle.
        auto vel = [&](const ColliderRef& r) {
            const BodyRec* b = w.body(r.body);
            return (b && b->kind == BodyKind::Dynamic) ? toGlm(b->rigidBody->getLinearVelocity()) : glm::vec3(0.0f);
        };
        e.relativeVelocity = vel(p.a) - vel(p.b);
        e.impulse = p.impulse;
        e.contacts = p.points;
        w.events.collisions.push_back(std::move(e));
    }
}

// The reference stays the same, but its contents are replaced by the next accepted step.
const StepEvents& PhysicsWorld::events() const { return impl_->events; }

void PhysicsWorld::setGravity(glm::vec3 gravity) {
    if (!finite(gravity)) {
        log::warning("physics: refused non-finite gravity");
        return;
    }
    impl_->settings.gravity = gravity;
    impl_->world->setGravity(toBt(gravity));
    // Bullet's own setGravity passes over sleeping bodies, so the value is given to each dynamic
    // body here. They are also woken, or a body at rest would ignore the new direction.
    for (BodyRec& b : impl_->bodies.items) {
        if (!b.alive || b.kind != BodyKind::Dynamic) continue;
        b.rigidBody->setGravity(b.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
        b.rigidBody->activate(true);
    }
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log::warning("physics: layer out of range in ignoreLayerCollision");
        return;
    }
    Impl& w = *impl_;
    bool collide = !ignore;
    // Nothing to do when the pair of layers already stands as wanted; this saves the costly
    // refiltering below.
    if (w.layersCollide(a, b) == collide) return;
    // Changes one bit, and is called for both orders to keep the table symmetric. Ignoring 3 and 8
    // clears bit 8 of row 3 and bit 3 of row 8.
    auto set = [&](int row, int bit) {
        if (collide) w.layerRows[row] |= 1u << bit;
        else w.layerRows[row] &= ~(1u << bit);
    };
    set(a, b);
    set(b, a);
    w.refilterEverything();
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return impl_->layersCollide(a, b);
}

// ---------------------------------------------------------------- bodies

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
    Impl& w = *impl_;
    glm::quat rotation;
    if (!finite(desc.position) || !usableRotation(desc.rotation, rotation)) {
        log::warning("physics: refused a body with a non-finite pose");
        return {};
    }
    if (desc.kind == BodyKind::Dynamic && !(desc.mass > 0.0f && finite(desc.mass))) {
        log::warning("physics: refused a dynamic body whose mass is not above 0");
        return {};
    }
    if (!(desc.drag >= 0.0f && finite(desc.drag)) || !(desc.angularDrag >= 0.0f && finite(desc.angularDrag))) {
        log::warning("physics: refused a body with a negative or non-finite drag");
        return {};
    }
    std::uint32_t slot = w.bodies.add();
    BodyRec& b = w.bodies.items[slot];
    b.kind = desc.kind;
    // A body that is not dynamic may come with any mass; an unusable one becomes 1, so that
    // setKinematic(false) later finds a valid value.
    b.mass = desc.kind == BodyKind::Dynamic ? desc.mass : (desc.mass > 0.0f && finite(desc.mass) ? desc.mass : 1.0f);
    b.drag = desc.drag;
    b.angularDrag = desc.angularDrag;
    b.useGravity = desc.useGravity;
    b.freezeRotation = desc.freezeRotation;
    b.freezePosition = desc.freezePosition;
    b.userValue = desc.userValue;
    // An empty compound stands in until rebuildBody makes one from colliders, since Bullet needs a
    // shape from the start.
    b.compound = std::make_unique<btCompoundShape>(true, 1);
    // Mass 0 is provisional, as addBodyToWorld sets the real one. Without a motion state the
    // body's transform is itself the pose that is read and written.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound.get());
    info.m_friction = kFriction;
    info.m_startWorldTransform = toBt(desc.position, rotation);
    b.rigidBody = std::make_unique<btRigidBody>(info);
    // Slot and role are how the filter and gatherContacts find the record from a Bullet object.
    b.rigidBody->setUserIndex(static_cast<int>(slot));
    b.rigidBody->setUserIndex2(static_cast<int>(ObjectRole::Body));
    w.addBodyToWorld(b);
    return BodyId{slot, b.generation};
}

// The body's colliders outlive it: they stay where they are and become static. A stale id is
// ignored without a message.
void PhysicsWorld::destroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!b) return;
    if (b->character != kNoSlot) {
        log::warning("physics: a character's body goes with destroyCharacter, not destroyBody");
        return;
    }
    // The vehicle goes first because its action points at this body.
    if (b->vehicle != kNoSlot) destroyVehicle(VehicleId{b->vehicle, w.vehicles.items[b->vehicle].generation});
    std::vector<std::uint32_t> attached = b->colliders;
    for (std::uint32_t cs : attached) {
        ColliderRec& c = w.colliders.items[cs];
        // The world pose is worked out while the collider still belongs to the body; afterwards
        // the same offset would be read as a world pose.
        btTransform t = w.colliderWorldTransform(cs);
        w.dropPairsOf(cs);
        w.unplaceOwnObject(c);
        c.body = kNoSlot;
        c.desc.offset = toGlm(t.getOrigin());
        c.desc.rotation = toGlm(t.getRotation());
        // Without a body an enabled collider gets its own object, so former children move from the
        // compound into the world by themselves. Disabled ones stay out.
        c.placement = w.placementFor(c);
        c.childIndex = -1;
        w.placeCollider(cs);
    }
    w.removeBodyFromWorld(*b);
    w.bodies.remove(id.index);
}

bool PhysicsWorld::contains(BodyId id) const { return impl_->body(id) != nullptr; }

BodyKind PhysicsWorld::kind(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->kind : BodyKind::Static;
}

// Switches between kinematic and dynamic; a static body stays as it is. Velocities are cleared on
// the way to kinematic, so a body turned back starts from rest.
void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!b) return staleHandle("setKinematic");
    if (b->kind == BodyKind::Static) return;
    BodyKind wanted = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (b->kind == wanted) return;
    if (wanted == BodyKind::Dynamic) {
        // Looks through the colliders before anything is changed, so a refusal leaves the body
        // fully kinematic.
        for (std::uint32_t cs : b->colliders) {
            if (concaveShape(w.colliders.items[cs].desc.shape) && w.colliders.items[cs].desc.enabled) {
                log::warning("physics: a body with a mesh collider cannot become dynamic");
                return;
            }
        }
    }
    b->kind = wanted;
    // Bullet sorts bodies by kind when they are added, and the mass is set on the same path, so
    // the body is taken out and put back.
    w.removeBodyFromWorld(*b);
    w.addBodyToWorld(*b);
    // Own objects are placed anew as well, because the filter judges their pairs by the body's
    // kind and would not be asked again.
    for (std::uint32_t cs : b->colliders) {
        ColliderRec& c = w.colliders.items[cs];
        if (c.placement != Placement::Own) continue;
        w.unplaceOwnObject(c);
        w.placeCollider(cs);
    }
}

bool PhysicsWorld::isKinematic(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->kind == BodyKind::Kinematic;
}

// A stale id reads as the origin, which is also a valid position; contains() tells the two apart.
glm::vec3 PhysicsWorld::position(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigidBody->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::rotation(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigidBody->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

namespace {
// Sets a body's pose at once, with its velocity left as it was. Body and own-object boxes are
// brought up to date here, so a query straight afterwards finds them in the new place.
void teleport(PhysicsWorld::Impl& w, std::uint32_t slot, const btTransform& t) {
    BodyRec& b = w.bodies.items[slot];
    b.rigidBody->setWorldTransform(t);
    b.rigidBody->setInterpolationWorldTransform(t);
    if (b.rigidBody->isInWorld()) w.world->updateSingleAabb(b.rigidBody.get());
    // Waking comes before syncOwnObjects, which copies the activation state to the own objects.
    w.wake(slot);
    w.syncOwnObjects(slot);
    for (std::uint32_t cs : b.colliders) {
        ColliderRec& c = w.colliders.items[cs];
        if (c.placement == Placement::Own) w.world->updateSingleAabb(c.object.get());
    }
}
}  // namespace

// The cheap way for bodies moved often: the pose is set at once but the boxes wait for the next
// query or step.
void PhysicsWorld::moveKinematic(BodyId id, glm::vec3 position, glm::quat rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!b) return staleHandle("moveKinematic");
    glm::quat q;
    if (!finite(position) || !usableRotation(rotation, q)) return refuse("a non-finite pose", "body", id.index);
    const btTransform t(toBt(q), toBt(position));
    // Bodies that are not kinematic take the full path, which also wakes them.
    if (b->kind != BodyKind::Kinematic || !b->rigidBody->isInWorld()) return teleport(w, id.index, t);
    b->rigidBody->setWorldTransform(t);
    b->rigidBody->setInterpolationWorldTransform(t);
    w.syncOwnObjects(id.index);
    // Several moves before a step queue the body once, and the boxes are then computed from the
    // last pose.
    if (!b->boxPending) {
        b->boxPending = true;
        w.movedBodies.push_back(id.index);
    }
}

void PhysicsWorld::setPosition(BodyId id, glm::vec3 position) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setPosition");
    if (!finite(position)) return refuse("a non-finite position", "body", id.index);
    btTransform t = b->rigidBody->getWorldTransform();
    t.setOrigin(toBt(position));
    teleport(*impl_, id.index, t);
}

void PhysicsWorld::setRotation(BodyId id, glm::quat rotation) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setRotation");
    glm::quat q;
    if (!usableRotation(rotation, q)) return refuse("a non-finite rotation", "body", id.index);
    btTransform t = b->rigidBody->getWorldTransform();
    t.setRotation(toBt(q));
    teleport(*impl_, id.index, t);
}

glm::vec3 PhysicsWorld::velocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigidBody->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigidBody->getAngularVelocity()) : glm::vec3(0.0f);
}

// Components on frozen axes are dropped, because Bullet applies the factors to pushes and not to a
// velocity set directly. Bodies that are not dynamic ignore the call without a message.
void PhysicsWorld::setVelocity(BodyId id, glm::vec3 v) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setVelocity");
    if (!finite(v)) return refuse("a non-finite velocity", "body", id.index);
    if (b->kind != BodyKind::Dynamic) return;
    b->rigidBody->setLinearVelocity(toBt(v) * b->rigidBody->getLinearFactor());
    b->rigidBody->activate(true);
}

void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 v) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setAngularVelocity");
    if (!finite(v)) return refuse("a non-finite angular velocity", "body", id.index);
    if (b->kind != BodyKind::Dynamic) return;
    b->rigidBody->setAngularVelocity(toBt(v) * b->rigidBody->getAngularFactor());
    b->rigidBody->activate(true);
}

float PhysicsWorld::mass(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float kilograms) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setMass");
    if (!(kilograms > 0.0f) || !finite(kilograms)) return refuse("a mass that is not above 0", "body", id.index);
    // Stored for kinematic and static bodies too; a kinematic one uses it once it becomes dynamic.
    b->mass = kilograms;
    if (b->kind != BodyKind::Dynamic) return;
    // Inertia depends on mass and is worked out in addBodyToWorld, so the body goes round once
    // more.
    impl_->removeBodyFromWorld(*b);
    impl_->addBodyToWorld(*b);
}

float PhysicsWorld::drag(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->drag : 0.0f;
}

// Takes effect at the next substep, where beforeSubstep reads it, and does not wake the body.
void PhysicsWorld::setDrag(BodyId id, float drag) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setDrag");
    if (!(drag >= 0.0f) || !finite(drag)) return refuse("a negative or non-finite drag", "body", id.index);
    b->drag = drag;
}

float PhysicsWorld::angularDrag(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->angularDrag : 0.0f;
}

void PhysicsWorld::setAngularDrag(BodyId id, float drag) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setAngularDrag");
    if (!(drag >= 0.0f) || !finite(drag)) return refuse("a negative or non-finite angular drag", "body", id.index);
    b->angularDrag = drag;
}

bool PhysicsWorld::useGravity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->useGravity;
}

void PhysicsWorld::setUseGravity(BodyId id, bool on) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setUseGravity");
    if (b->useGravity == on) return;
    b->useGravity = on;
    btRigidBody& rb = *b->rigidBody;
    if (on) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // The flag governs what Bullet hands out later, and setGravity acts now, so both are
        // needed. A kinematic body receives its gravity when it is added again as dynamic.
        if (b->kind == BodyKind::Dynamic) rb.setGravity(toBt(impl_->settings.gravity));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    impl_->wake(id.index);
}

void PhysicsWorld::setFreezeRotation(BodyId id, glm::bvec3 frozen) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setFreezeRotation");
    b->freezeRotation = frozen;
    b->rigidBody->setAngularFactor(btVector3(frozen.x ? 0 : 1, frozen.y ? 0 : 1, frozen.z ? 0 : 1));
    // The factor holds back later changes only; a spin already there would go on, so it is removed
    // from the frozen axes here. setFreezePosition does the same for movement.
    btVector3 w = b->rigidBody->getAngularVelocity() * b->rigidBody->getAngularFactor();
    b->rigidBody->setAngularVelocity(w);
}

void PhysicsWorld::setFreezePosition(BodyId id, glm::bvec3 frozen) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("setFreezePosition");
    b->freezePosition = frozen;
    b->rigidBody->setLinearFactor(btVector3(frozen.x ? 0 : 1, frozen.y ? 0 : 1, frozen.z ? 0 : 1));
    btVector3 v = b->rigidBody->getLinearVelocity() * b->rigidBody->getLinearFactor();
    b->rigidBody->setLinearVelocity(v);
}

std::uint64_t PhysicsWorld::userValue(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->userValue : 0;
}

// Force and Acceleration are gathered and act over the whole next step; Impulse and VelocityChange
// alter the velocity at once. On a 50 kg body over 0.02 s, 100 as Force adds 0.04 m/s, as Impulse
// 2 m/s and as VelocityChange 100 m/s.
void PhysicsWorld::addForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("addForce");
    if (!finite(force)) return refuse("a non-finite force", "body", id.index);
    if (b->kind != BodyKind::Dynamic) return;
    btRigidBody& rb = *b->rigidBody;
    btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force: b->force += f; break;
        case ForceMode::Acceleration: b->acceleration += f; break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        // applyCentralImpulse applies the linear factor itself; setting the velocity directly does
        // not, so it is multiplied in here.
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
    }
    // Needed for the gathered modes as well, since beforeSubstep passes over sleeping bodies and
    // the push would be lost when the step clears it.
    rb.activate(true);
}

void PhysicsWorld::addForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 point, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("addForceAtPosition");
    if (!finite(force) || !finite(point)) return refuse("a non-finite force", "body", id.index);
    if (b->kind != BodyKind::Dynamic) return;
    btRigidBody& rb = *b->rigidBody;
    btVector3 f = toBt(force);
    // Turns the mass-free modes into a force or impulse, so that the two cases below suffice: 3
    // m/s² on 20 kg becomes 60 N.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= b->mass;
    btVector3 arm = toBt(point) - rb.getCenterOfMassPosition();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        b->force += f;
        // The turning part is fixed with the arm as it is now and not worked out again as the body
        // moves. A force of (0, 10, 0) at an arm of (1, 0, 0) gives a torque of (0, 0, 10).
        b->torque += arm.cross(f);
    } else {
        rb.applyImpulse(f, arm);
    }
    rb.activate(true);
}

// Works like addForce, for turning: the first two modes wait for the next step, the other two
// change the spin at once.
void PhysicsWorld::addTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b) return staleHandle("addTorque");
    if (!finite(torque)) return refuse("a non-finite torque", "body", id.index);
    if (b->kind != BodyKind::Dynamic) return;
    btRigidBody& rb = *b->rigidBody;
    btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force: b->torque += t; break;
        case ForceMode::Acceleration: b->angularAcceleration += t; break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

glm::vec3 PhysicsWorld::pointVelocity(BodyId id, glm::vec3 point) const {
    const BodyRec* b = impl_->body(id);
    if (!b || !finite(point)) return glm::vec3(0.0f);
    // The velocity at a point is that of the centre plus spin times arm, so the world point is
    // first made relative to the centre of mass.
    btVector3 arm = toBt(point) - b->rigidBody->getCenterOfMassPosition();
    return toGlm(b->rigidBody->getVelocityInLocalPoint(arm));
}

// Kinematic and static bodies do not count as sleeping, whatever Bullet's state for them says.
bool PhysicsWorld::isSleeping(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->kind == BodyKind::Dynamic && !b->rigidBody->isActive();
}

// Holds the dynamic bodies that were awake in the last step, including those that fell asleep
// during it. An id may have gone stale since, and the contents change with the next step.
const std::vector<BodyId>& PhysicsWorld::bodiesMovedByLastStep() const { return impl_->awakeBodies; }

// ---------------------------------------------------------------- colliders

namespace {

// Checks the description and builds the Bullet shape. On failure it returns null and points
// problem at a fixed text for the log. meshView and inner receive helpers the shape refers to by
// raw pointer, so the caller must keep them as long as the shape.
std::unique_ptr<btCollisionShape> makeShape(const ColliderDesc& d,
                                            std::unique_ptr<btTriangleIndexVertexArray>& meshView,
                                            std::unique_ptr<btCollisionShape>& inner, const char*& problem) {
    switch (d.shape) {
        case ShapeKind::Box:
            // Written as "not above 0" so that NaN is refused along with zero and negative sizes.
            if (!finite(d.halfExtents) || !(d.halfExtents.x > 0 && d.halfExtents.y > 0 && d.halfExtents.z > 0)) {
                problem = "a box whose half extents are not above 0";
                return nullptr;
            } else {
                auto box = std::make_unique<btBoxShape>(toBt(d.halfExtents));
                // A box with a smallest half extent of 0.05 gets a margin of 0.025; from 0.08
                // upwards it is 0.04.
                float smallest = std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
                // The margin lies inside a box; a thin box keeps a margin it can hold.
                box->setMargin(std::min(0.04f, smallest * 0.5f));
                return box;
            }
        case ShapeKind::Sphere:
            if (!(d.radius > 0) || !finite(d.radius)) {
                problem = "a sphere whose radius is not above 0";
                return nullptr;
            }
            return std::make_unique<btSphereShape>(d.radius);
        case ShapeKind::Capsule: {
            if (!(d.radius > 0) || !finite(d.radius) || !finite(d.height)) {
                problem = "a capsule whose radius is not above 0";
                return nullptr;
            }
            // The height given includes the round ends, while Bullet wants the straight part:
            // height 1.8 and radius 0.3 give 1.2. A height below two radii gives 0, which is a
            // sphere.
            float cylinder = std::max(0.0f, d.height - 2.0f * d.radius);
            return std::make_unique<btCapsuleShape>(d.radius, cylinder);
        }
        case ShapeKind::Mesh: {
            const TriangleMesh* m = d.mesh.get();
            if (!m || m->indices.empty() || m->indices.size() % 3 != 0) {
                problem = "a mesh without whole triangles";
                return nullptr;
            }
            // Bullet reads the vertices by index without checking, so a bad index has to be caught
            // here.
            for (std::uint32_t i : m->indices) {
                if (i >= m->vertices.size()) {
                    problem = "a mesh with an index past its vertices";
                    return nullptr;
                }
            }
            for (const glm::vec3& v : m->vertices) {
                if (!finite(v)) {
                    problem = "a mesh with a non-finite vertex";
                    return nullptr;
                }
            }
            // Bullet reads the vertices in place; the collider keeps the mesh alive.
            meshView = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(m->indices.size() / 3),
                reinterpret_cast<int*>(const_cast<std::uint32_t*>(m->indices.data())),
                static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(m->vertices.size()),
                reinterpret_cast<btScalar*>(const_cast<glm::vec3*>(m->vertices.data())),
                static_cast<int>(sizeof(glm::vec3)));
            return std::make_unique<btBvhTriangleMeshShape>(meshView.get(), true);
        }
        case ShapeKind::Heightfield: {
            const HeightGrid* g = d.heights.get();
            // Bullet reads columns times rows heights from the array, so the sizes must agree
            // exactly; fewer than 2 samples on a side would span no cell.
            if (!g || g->columns < 2 || g->rows < 2 ||
                g->heights.size() != static_cast<std::size_t>(g->columns) * static_cast<std::size_t>(g->rows)) {
                problem = "a height grid whose heights do not fill its columns and rows";
                return nullptr;
            }
            if (!(g->spacingX > 0) || !(g->spacingZ > 0) || !finite(g->spacingX) || !finite(g->spacingZ)) {
                problem = "a height grid whose spacing is not above 0";
                return nullptr;
            }
            // The largest distance from 0, up or down: heights from -2 to 5 give 5, and so bounds
            // of -5.01 to 5.01. The extra 0.01 keeps a flat grid at 0 from having bounds without
            // thickness.
            float top = 0.f;
            for (float h : g->heights) {
                if (!finite(h)) {
                    problem = "a height grid with a non-finite height";
                    return nullptr;
                }
                top = std::max(top, std::fabs(h));
            }
            // Bullet centres the grid on its bounds: with bounds symmetric about 0 the heights keep their own
            // zero, and the compound puts the centre of the grid where its first sample belongs.
            auto field = std::make_unique<btHeightfieldTerrainShape>(g->columns, g->rows, g->heights.data(),
                                                                     -top - 0.01f, top + 0.01f, 1, true);
            // Bullet spaces the samples 1 apart; the scale stretches them sideways and leaves the
            // heights alone.
            field->setLocalScaling(btVector3(g->spacingX, 1.f, g->spacingZ));
            auto holder = std::make_unique<btCompoundShape>(false, 1);
            btTransform shift = btTransform::getIdentity();
            // Half the width of the grid: 5 columns at spacing 2 span 8, so the centre is shifted
            // by 4 and the first sample lands on 0.
            shift.setOrigin(btVector3(g->spacingX * static_cast<float>(g->columns - 1) * 0.5f, 0.f,
                                      g->spacingZ * static_cast<float>(g->rows - 1) * 0.5f));
            holder->addChildShape(shift, field.get());
            // The compound only points at the field, so ownership goes out through inner.
            inner = std::move(field);
            return holder;
        }
    }
    problem = "an unknown shape";
    return nullptr;
}

}  // namespace

// Makes a collider on a body, or a static one in the world when the id is empty. As in createBody,
// everything is checked and the shape built before a slot is taken.
ColliderId PhysicsWorld::createCollider(const ColliderDesc& desc, BodyId bodyId) {
    Impl& w = *impl_;
    BodyRec* b = nullptr;
    if (!bodyId.empty()) {
        b = w.body(bodyId);
        if (!b) {
            staleHandle("createCollider");
            return {};
        }
    }
    glm::quat rotation;
    if (!finite(desc.offset) || !usableRotation(desc.rotation, rotation)) {
        log::warning("physics: refused a collider with a non-finite pose");
        return {};
    }
    if (desc.layer < 0 || desc.layer >= kLayerCount) {
        log::warning("physics: refused a collider on layer " + std::to_string(desc.layer));
        return {};
    }
    if (concaveShape(desc.shape) && b && b->kind == BodyKind::Dynamic) {
        log::warning("physics: refused a mesh collider on a dynamic body");
        return {};
    }
    std::unique_ptr<btTriangleIndexVertexArray> meshView;
    std::unique_ptr<btCollisionShape> inner;
    const char* problem = "";
    std::unique_ptr<btCollisionShape> shape = makeShape(desc, meshView, inner, problem);
    if (!shape) {
        log::warning(std::string("physics: refused ") + problem);
        return {};
    }
    std::uint32_t slot = w.colliders.add();
    ColliderRec& c = w.colliders.items[slot];
    c.desc = desc;
    // The normalised rotation is stored, which later lets rebuildBody recognise an unturned
    // collider by exact comparison.
    c.desc.rotation = rotation;
    c.meshView = std::move(meshView);
    c.shape = std::move(shape);
    // World and slot are what childShapesMayTouch reads to find the layer.
    c.shape->setUserPointer(&w);
    c.shape->setUserIndex(static_cast<int>(slot));
    c.inner = std::move(inner);
    if (c.inner) {
        // For a height grid the shape Bullet hands to childShapesMayTouch is the inner one, so it
        // needs the same marks.
        c.inner->setUserPointer(&w);
        c.inner->setUserIndex(static_cast<int>(slot));
    }
    c.body = b ? bodyId.index : kNoSlot;
    // The placement has to be known before rebuildBody and placeCollider, as both go by it.
    c.placement = w.placementFor(c);
    if (b) {
        b->colliders.push_back(slot);
        if (c.placement == Placement::Own) ++b->ownObjects;
        if (c.placement == Placement::Child) w.rebuildBody(bodyId.index);
    }
    w.placeCollider(slot);
    return ColliderId{slot, c.generation};
}

namespace {

// Takes a collider out of the world and off its body, keeping its record.
void detach(PhysicsWorld::Impl& w, std::uint32_t slot) {
    ColliderRec& c = w.colliders.items[slot];
    w.dropPairsOf(slot);
    w.unplaceOwnObject(c);
    if (c.body != kNoSlot) {
        BodyRec& b = w.bodies.items[c.body];
        // Read before the placement is set to Off, as it tells whether the collider was counted.
        if (c.placement == Placement::Own) --b.ownObjects;
        b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), slot), b.colliders.end());
        bool wasChild = c.placement == Placement::Child;
        c.placement = Placement::Off;
        // The body may be using this very shape, directly or through its compound, so it is
        // rebuilt before the caller can free the shape.
        if (wasChild) w.rebuildBody(c.body);
        w.wake(c.body);
    }
    c.placement = Placement::Off;
    c.childIndex = -1;
}

// Puts a detached collider back, on its body (if any) with its current flags.
void attach(PhysicsWorld::Impl& w, std::uint32_t slot) {
    ColliderRec& c = w.colliders.items[slot];
    c.placement = w.placementFor(c);
    if (c.body != kNoSlot) {
        BodyRec& b = w.bodies.items[c.body];
        b.colliders.push_back(slot);
        if (c.placement == Placement::Own) ++b.ownObjects;
        if (c.placement == Placement::Child) w.rebuildBody(c.body);
    }
    w.placeCollider(slot);
}

}  // namespace

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!c) return;
    // A character's collider is found by looking through the characters; it must stay while its
    // character lives.
    for (const CharacterRec& ch : w.characters.items) {
        if (ch.alive && ch.collider == id.index) {
            log::warning("physics: a character's collider goes with destroyCharacter, not destroyCollider");
            return;
        }
    }
    detach(w, id.index);
    w.colliders.remove(id.index);
}

bool PhysicsWorld::contains(ColliderId id) const { return impl_->collider(id) != nullptr; }

// The offset is in the body's axes, or a world pose when the body id is empty. Everything is
// checked before the collider is detached, so a refused call leaves it in place. A contact that
// still holds afterwards is reported as an exit and a new entry.
void PhysicsWorld::attachCollider(ColliderId id, BodyId bodyId, glm::vec3 offset, glm::quat rotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!c) return staleHandle("attachCollider");
    BodyRec* b = nullptr;
    if (!bodyId.empty()) {
        b = w.body(bodyId);
        if (!b) return staleHandle("attachCollider");
    }
    glm::quat q;
    if (!finite(offset) || !usableRotation(rotation, q)) return refuse("a non-finite pose", "collider", id.index);
    if (concaveShape(c->desc.shape) && b && b->kind == BodyKind::Dynamic) {
        log::warning("physics: refused a mesh collider on a dynamic body");
        return;
    }
    detach(w, id.index);
    c->body = b ? bodyId.index : kNoSlot;
    c->desc.offset = offset;
    c->desc.rotation = q;
    attach(w, id.index);
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? impl_->bodyHandle(c->body) : BodyId{};
}

void PhysicsWorld::setColliderPose(ColliderId id, glm::vec3 offset, glm::quat rotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!c) return staleHandle("setColliderPose");
    glm::quat q;
    if (!finite(offset) || !usableRotation(rotation, q)) return refuse("a non-finite pose", "collider", id.index);
    c->desc.offset = offset;
    c->desc.rotation = q;
    if (c->placement == Placement::Child) {
        // A child's pose is part of the compound, so the body is rebuilt. The pairs are not
        // dropped here, so a collider that still touches the same thing afterwards gives neither
        // exit nor entry.
        w.rebuildBody(c->body);
    } else if (c->placement == Placement::Own) {
        btTransform t = w.colliderWorldTransform(id.index);
        c->object->setWorldTransform(t);
        c->object->setInterpolationWorldTransform(t);
        // The object may be asleep and then be skipped by Bullet's box update, so its box is set
        // here.
        w.world->updateSingleAabb(c->object.get());
    }
    if (c->body != kNoSlot) w.wake(c->body);
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!c) return staleHandle("setColliderEnabled");
    if (c->desc.enabled == enabled) return;
    // detach() ends the pairs and attach() chooses the placement from the new flag, so the change
    // belongs between the two. Setting the same value again returns earlier and causes no events.
    detach(w, id.index);
    c->desc.enabled = enabled;
    attach(w, id.index);
}

bool PhysicsWorld::colliderEnabled(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c && c->desc.enabled;
}

void PhysicsWorld::setColliderTrigger(ColliderId id, bool trigger) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!c) return staleHandle("setColliderTrigger");
    if (c->desc.trigger == trigger) return;
    // The pairs end under their old kind first: a solid contact gives a collision exit, and the
    // trigger entry follows from the next step if the overlap remains.
    detach(w, id.index);
    c->desc.trigger = trigger;
    attach(w, id.index);
}

bool PhysicsWorld::colliderTrigger(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c && c->desc.trigger;
}

void PhysicsWorld::setColliderReportsStay(ColliderId id, bool reports) {
    ColliderRec* c = impl_->collider(id);
    if (!c) return staleHandle("setColliderReportsStay");
    if (c->desc.reportsStay == reports) return;
    c->desc.reportsStay = reports;
    // Pairs carry their own copy of the wish, made on entry, so those already touching are brought
    // up to date. Either side asking is enough.
    for (PairState& p : impl_->pairs) {
        if (p.lo != id.index && p.hi != id.index) continue;
        p.reportsStay = impl_->colliders.items[p.lo].desc.reportsStay || impl_->colliders.items[p.hi].desc.reportsStay;
    }
}

void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!c) return staleHandle("setColliderLayer");
    if (layer < 0 || layer >= kLayerCount) return refuse("a layer out of 0..31", "collider", id.index);
    if (c->desc.layer == layer) return;
    c->desc.layer = layer;
    // Fresh broadphase pairs, so the filter reads the new layer.
    if (c->placement == Placement::Child) {
        // The rebuild also joins the body's layer bits anew, which the filter reads for whole
        // bodies.
        w.rebuildBody(c->body);
    } else if (c->placement == Placement::Own) {
        w.unplaceOwnObject(*c);
        w.placeCollider(id.index);
    }
}

// A stale id reads as layer 0, which is a valid layer too.
int PhysicsWorld::colliderLayer(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? c->desc.layer : 0;
}

std::uint64_t PhysicsWorld::colliderUserValue(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? c->desc.userValue : 0;
}

// Follows the body: the offset is carried through the body's present pose, so the answer is right
// between steps as well.
glm::vec3 PhysicsWorld::colliderPosition(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? toGlm(impl_->colliderWorldTransform(id.index).getOrigin()) : glm::vec3(0.0f);
}

}  // namespace eng
