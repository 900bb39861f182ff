// Raycasts, sphere casts and the capsule character controller of PhysicsWorld.
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/internal/physics_world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace eng {
namespace {

// "Infinitely far" for a query: well past any level, short enough for float rays.
constexpr float kFarQuery = 100000.0f;

// False for NaN as well as for both infinities. The vector overload below passes only if all three
// components do, so one bad component is enough to refuse a query or a move.
bool finite(float v) { return std::isfinite(v); }
bool finite(glm::vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// One accepted ray hit. The fraction runs from 0 at the ray's start to 1 at its end, and the
// collider is a slot index into the world's collider table, not a handle. kNoSlot there means
// nothing was hit.
struct RayHitRecord {
    float fraction;
    glm::vec3 normal;
    std::uint32_t collider;
};

// A ray that applies our layer and trigger rules per object and, for bodies
// made of several colliders, per child.
class FilteredRayCallback : public btCollisionWorld::RayResultCallback {
public:
    // With keepAll false only the nearest hit is kept, in best. With keepAll true each accepted
    // hit is appended to hits and best stays untouched.
    FilteredRayCallback(const PhysicsWorld::Impl& w, const QueryFilter& f, bool keepAll)
        : world_(w), filter_(f), keepAll_(keepAll) {
        // Bullet's default ray against a convex shape is centimetres off on a large box (a road or a floor).
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Coarse test before any shape is looked at. A body passes here on its groupBits alone, so
    // addSingleResult must still check the collider that was really met.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world_.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter_);
    }

    // The returned fraction tells Bullet how far along the ray hits still matter. Returning
    // m_closestHitFraction unchanged drops a hit, and the ray carries on to whatever lies behind
    // it.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex. Without shape
        // info, -1 is handed to colliderAt instead.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        std::uint32_t slot = world_.colliderAt(r.m_collisionObject, child);
        if (slot == kNoSlot || !world_.colliderPasses(slot, filter_)) return m_closestHitFraction;
        // A ray that starts inside a collider does not hit it (Bullet says so for some shapes and not others).
        if (!(r.m_hitFraction > 0)) return m_closestHitFraction;
        // Only the basis is applied, because a normal is a direction and must not be shifted by
        // the object's position.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A zero normal is left as it is, since normalizing it would divide by zero.
        if (n.length2() > 0) n.normalize();
        if (keepAll_) {
            // m_closestHitFraction is not lowered in this mode. If it were, Bullet would clip the
            // ray at the first hit and colliders farther along would go missing.
            hits.push_back({r.m_hitFraction, toGlm(n), slot});
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        // The second condition lets in a first hit at the very end of the ray: its fraction is
        // 1.0, which is not below the starting value of 1.0.
        if (r.m_hitFraction < best.fraction || best.collider == kNoSlot) {
            best = {r.m_hitFraction, toGlm(n), slot};
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
        }
        return m_closestHitFraction;
    }

    RayHitRecord best{1.0f, glm::vec3(0.0f), kNoSlot};
    // Filled only with keepAll, in the order Bullet reports. It may hold several entries for one
    // collider, so raycastAll sorts and thins it.
    std::vector<RayHitRecord> hits;

private:
    const PhysicsWorld::Impl& world_;
    QueryFilter filter_;
    bool keepAll_;
};

// Keeps the nearest blocking hit of a moving convex shape. It filters as the ray callback does,
// but also looks at the direction of motion, so that a shape resting against a surface can still
// move along it or away from it.
class FilteredSweepCallback : public btCollisionWorld::ConvexResultCallback {
public:
    // The motion is the whole path from start to end; only the sign of its dot product with a
    // normal is used. sphereCast sets skipStartOverlaps, while Impl::sweep clears it, so a
    // character already touching a wall is still stopped by it at fraction 0.
    FilteredSweepCallback(const PhysicsWorld::Impl& w, const QueryFilter& f, const btVector3& motion,
                          bool skipStartOverlaps)
        : world_(w), filter_(f), motion_(motion), skipStartOverlaps_(skipStartOverlaps) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world_.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        std::uint32_t slot = world_.colliderAt(r.m_hitCollisionObject, child);
        if (slot == kNoSlot || !world_.colliderPasses(slot, filter_)) return m_closestHitFraction;
        if (skipStartOverlaps_ && !(r.m_hitFraction > 0)) return m_closestHitFraction;
        // The normal has to be in world space before the test below, as the motion it is compared
        // with is in world space.
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        // Surfaces the motion leaves (touching at the start) do not block it.
        if (n.dot(motion_) >= 0) return m_closestHitFraction;
        // As with rays, a first hit at fraction 1.0 must be taken although it is not below the
        // starting limit.
        if (r.m_hitFraction < m_closestHitFraction || hit.collider == kNoSlot) {
            m_closestHitFraction = r.m_hitFraction;
            hit.fraction = r.m_hitFraction;
            hit.normal = toGlm(n);
            // Despite its name, Bullet fills this field with a world-space point for convex
            // sweeps, so no transform is applied.
            hit.point = toGlm(r.m_hitPointLocal);
            hit.collider = slot;
        }
        return m_closestHitFraction;
    }

    // Counts as empty while its collider is kNoSlot; callers test that before reading the other
    // fields.
    SweepHit hit;

private:
    const PhysicsWorld::Impl& world_;
    QueryFilter filter_;
    btVector3 motion_;
    bool skipStartOverlaps_;
};

// Names the shapes that exactRayHit can solve. The two must stay in step: a type accepted here
// without a branch there would be missed by wheel rays, because it would no longer reach Bullet's
// test either.
bool exactShape(const btCollisionShape& shape) {
    return shape.getShapeType() == BOX_SHAPE_PROXYTYPE || shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// The ray a wheel casts: boxes and spheres (most of what a bus drives on and
// bumps into) are met by an exact test, the other shapes by Bullet's own.
class WheelRayCallback : public btBroadphaseRayCallback {
public:
    // The ray must have some length, since the direction is normalized here; castWheelRay turns
    // away a zero-length ray before building this.
    WheelRayCallback(const PhysicsWorld::Impl& w, const QueryFilter& f, const btVector3& from, const btVector3& to)
        : world_(w), filter_(f), from_(from), to_(to), general_(w, f, false) {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // The broadphase walk reads these fields to test the ray against bounding boxes. A ray
            // from (0,1,0) to (0,-1,0) has direction (0,-1,0), so the inverse is (large, -1,
            // large), the signs are (0,1,0) and m_lambda_max is 2.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
        }
        m_lambda_max = dir.dot(to - from);
    }

    // Called for each broadphase candidate, in no order of distance. It returns true on every
    // path, so a hit never asks for the walk to end, and the nearest one is settled by comparing
    // fractions.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!world_.objectPasses(object, filter_)) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& t = object->getWorldTransform();
        if (exactShape(*shape)) {
            // A lone shape has no child index, hence -1. consider also handles an empty slot and
            // the collider's own filter rules.
            consider(world_.colliderAt(object, -1), *shape, t);
            return true;
        }
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // A compound is solved exactly only if all its children can be. One child of another
            // type sends the whole compound to Bullet's test below, so no child is tested twice or
            // left out.
            bool allExact = true;
            for (int i = 0; i < compound->getNumChildShapes() && allExact; ++i) {
                allExact = exactShape(*compound->getChildShape(i));
            }
            if (allExact) {
                for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                    const std::uint32_t slot = world_.colliderAt(object, i);
                    if (slot == kNoSlot || !world_.colliderPasses(slot, filter_)) continue;
                    // The child's transform is relative to the compound, so it is combined with
                    // the object's pose to give the world pose that exactRayHit expects.
                    consider(slot, *compound->getChildShape(i), t * compound->getChildTransform(i));
                }
                return true;
            }
        }
        // This goes straight to the narrow test without asking needsCollision, so the object
        // filter at the top of this method has to run first. general_ is shared by all objects of
        // the walk and keeps its nearest hit between them.
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                        btTransform(btQuaternion::getIdentity(), to_), object, shape, t, general_);
        return true;
    }

    // The nearer of the exact and the general hits.
    const RayHitRecord& best() const {
        // If neither side hit anything this returns exact_, whose collider is still kNoSlot, so
        // the caller sees a miss. On equal fractions the exact hit wins.
        if (general_.best.collider == kNoSlot) return exact_;
        if (exact_.collider == kNoSlot) return general_.best;
        return general_.best.fraction < exact_.fraction ? general_.best : exact_;
    }

private:
    // Offers one box or sphere as the nearest exact hit. On equal fractions the one met first
    // stays.
    void consider(std::uint32_t slot, const btCollisionShape& shape, const btTransform& t) {
        if (slot == kNoSlot || !world_.colliderPasses(slot, filter_)) return;
        btScalar fraction;
        btVector3 normal;
        if (!exactRayHit(shape, t, from_, to_, fraction, normal)) return;
        if (exact_.collider == kNoSlot || fraction < exact_.fraction) exact_ = {fraction, toGlm(normal), slot};
    }

    const PhysicsWorld::Impl& world_;
    QueryFilter filter_;
    btVector3 from_;
    btVector3 to_;
    FilteredRayCallback general_;
    RayHitRecord exact_{1.0f, glm::vec3(0.0f), kNoSlot};
};

// Turns a caller's ray into a unit direction and a capped length; both are to be used only when it
// returns true. Direction (0,0,-4) with distance 10 gives (0,0,-1) and 10, and an infinite
// distance becomes kFarQuery.
bool usableRay(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3& dir, float& length) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || maxDistance < 0.0f) {
        log::warning("physics: refused a query with a non-finite origin, direction or distance");
        return false;
    }
    float len = glm::length(direction);
    // A direction with almost no length cannot be normalized. It counts as a plain miss without a
    // warning, as does a distance of 0.
    if (!(len > 1e-12f)) return false;
    dir = direction / len;
    length = std::min(maxDistance, kFarQuery);
    return length > 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- filters and casts

bool exactRayHit(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to,
                 btScalar& fraction, btVector3& normal) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        // Slabs, in the box's own frame; the margin lies inside the half extents.
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        // In the box's frame its faces line up with the axes, so each axis can be handled alone.
        // The pose only rotates and shifts, so fractions along the segment are the same as in the
        // world.
        const btVector3 o = pose.invXform(from);
        const btVector3 e = pose.invXform(to);
        // The segment is inside the box between the last slab it enters and the first it leaves:
        // enter grows to the largest entry fraction and exit shrinks to the smallest exit
        // fraction.
        double enter = -std::numeric_limits<double>::infinity();
        double exit = std::numeric_limits<double>::infinity();
        // The axis of the face that is entered last, which gives the normal. It stays -1 for a
        // zero-length segment, which is then a miss.
        int axis = -1;
        double side = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double oi = o[i];
            const double di = static_cast<double>(e[i]) - oi;
            const double hi = h[i];
            // Parallel to this pair of faces: the segment is either outside them all along or not
            // limited by them. Handling it here also avoids dividing by zero.
            if (di == 0.0) {
                if (oi < -hi || oi > hi) return false;
                continue;
            }
            // With half extent 1 and a segment from x = 5 to x = -5, di is -10, so t1 = 0.6 and t2
            // = 0.4. It enters at 0.4 through the +x face, and side is 1.
            const double t1 = (-hi - oi) / di;
            const double t2 = (hi - oi) / di;
            if (std::min(t1, t2) > enter) {
                enter = std::min(t1, t2);
                axis = i;
                // The face that is entered looks against the direction of travel, so the sign is
                // the opposite of di.
                side = di > 0.0 ? -1.0 : 1.0;
            }
            exit = std::min(exit, std::max(t1, t2));
        }
        // A segment that starts inside (or on) the box does not hit it, as with Bullet's tests.
        if (axis < 0 || enter > exit || !(enter > 0.0) || enter > 1.0) return false;
        btVector3 local(0, 0, 0);
        local[axis] = static_cast<btScalar>(side);
        fraction = static_cast<btScalar>(enter);
        normal = pose.getBasis() * local;
        return true;
    }
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const double r = static_cast<const btSphereShape&>(shape).getRadius();
        const btVector3 c = pose.getOrigin();
        // The start relative to the centre. The subtraction is done in double, so a small offset
        // far from the origin loses less precision.
        const double m[3] = {static_cast<double>(from.x()) - c.x(), static_cast<double>(from.y()) - c.y(),
                             static_cast<double>(from.z()) - c.z()};
        const double d[3] = {static_cast<double>(to.x()) - from.x(), static_cast<double>(to.y()) - from.y(),
                             static_cast<double>(to.z()) - from.z()};
        // Solves a*t*t + 2*b*t + cc = 0 for points at distance r from the centre. For radius 1 at
        // the origin and a segment from x = 3 to x = -3: a = 36, b = -18, cc = 8, disc = 36, so t
        // = 1/3, which is x = 1.
        const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double b = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
        const double cc = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - r * r;
        if (!(a > 0.0) || !(cc > 0.0)) return false;  // no length, or it starts inside
        const double disc = b * b - a * cc;
        // A negative value means that the line passes the sphere without touching it.
        if (disc < 0.0) return false;
        // The smaller root is where the segment goes in; the larger one would be where it comes
        // out.
        const double t = (-b - std::sqrt(disc)) / a;
        // A root at or below 0 lies behind the start, and one above 1 lies past the end.
        if (!(t > 0.0) || t > 1.0) return false;
        // The hit point relative to the centre, which on a sphere points along the outward normal.
        const btVector3 n(static_cast<btScalar>(m[0] + t * d[0]), static_cast<btScalar>(m[1] + t * d[1]),
                          static_cast<btScalar>(m[2] + t * d[2]));
        if (!(n.length2() > 0)) return false;
        fraction = static_cast<btScalar>(t);
        normal = n.normalized();
        return true;
    }
    // Any other shape reports a miss, which is why WheelRayCallback asks exactShape first.
    return false;
}

// The object's second user index holds its role and the first its slot in the matching table. A
// body passes if any of its groupBits is in the mask, so single colliders on it may still fail; an
// object with any other role never passes.
bool PhysicsWorld::Impl::objectPasses(const btCollisionObject* object, const QueryFilter& filter) const {
    auto role = static_cast<ObjectRole>(object->getUserIndex2());
    auto slot = static_cast<std::uint32_t>(object->getUserIndex());
    if (role == ObjectRole::Body) {
        if (slot == filter.ignoreBody) return false;
        return (bodies.items[slot].groupBits & filter.layerMask) != 0;
    }
    if (role == ObjectRole::Collider) return colliderPasses(slot, filter);
    return false;
}

bool PhysicsWorld::Impl::colliderPasses(std::uint32_t slot, const QueryFilter& filter) const {
    const ColliderRec& c = colliders.items[slot];
    if (!c.alive || !c.desc.enabled) return false;
    // The kNoSlot test matters: ignoreBody is itself kNoSlot when no body is ignored, so without
    // it every collider that has no body would be skipped by ordinary queries.
    if (c.body != kNoSlot && c.body == filter.ignoreBody) return false;
    if (filter.ignoreTriggers && c.desc.trigger) return false;
    // Layer numbers become mask bits: layer 3 passes if bit value 8 is set in layerMask.
    return ((1u << c.desc.layer) & filter.layerMask) != 0;
}

namespace {
// The nearest hit of a ray from..to, if it has one.
bool toSweepHit(const RayHitRecord& best, const btVector3& from, const btVector3& to, SweepHit& hit) {
    // On a miss the caller's hit is left untouched.
    if (best.collider == kNoSlot) return false;
    hit.fraction = best.fraction;
    hit.normal = best.normal;
    hit.point = toGlm(from.lerp(to, best.fraction));
    hit.collider = best.collider;
    return true;
}
}  // namespace

bool PhysicsWorld::Impl::castRay(const btVector3& from, const btVector3& to, const QueryFilter& filter,
                                 SweepHit& hit) const {
    // Comes before the cast because the broadphase picks candidates by their bounding boxes, and
    // an outdated box could hide an object from the ray.
    refreshAabbs();
    FilteredRayCallback cb(*this, filter, false);
    world->rayTest(from, to, cb);
    return toSweepHit(cb.best, from, to, hit);
}

bool PhysicsWorld::Impl::castWheelRay(const btVector3& from, const btVector3& to, const QueryFilter& filter,
                                      SweepHit& hit) const {
    refreshAabbs();
    // A zero-length ray has no direction to normalize in WheelRayCallback.
    if (!((to - from).length2() > 0)) return false;
    WheelRayCallback cb(*this, filter, from, to);
    // Walks the broadphase directly instead of calling world->rayTest, so that process can choose
    // the test for each shape.
    broadphase->rayTest(from, to, cb);
    return toSweepHit(cb.best(), from, to, hit);
}

bool PhysicsWorld::Impl::sweep(const btConvexShape& shape, const btVector3& from, const btVector3& to,
                               const QueryFilter& filter, SweepHit& hit) const {
    refreshAabbs();
    // The shape keeps the identity rotation at both ends, which suits the upright capsule of a
    // character. hit is written only when something blocks the way.
    btTransform start(btQuaternion::getIdentity(), from);
    btTransform end(btQuaternion::getIdentity(), to);
    FilteredSweepCallback cb(*this, filter, to - from, false);
    world->convexSweepTest(&shape, start, end, cb);
    if (cb.hit.collider == kNoSlot) return false;
    hit = cb.hit;
    return true;
}

namespace {
// A ray query through one of the world's casts (the general one or the wheel's).
using RayCast = bool (PhysicsWorld::Impl::*)(const btVector3&, const btVector3&, const QueryFilter&, SweepHit&) const;

// The shared body of raycast and wheelRaycast, which differ only in the member function passed as
// cast. An unusable ray and a miss both give an empty result.
std::optional<RayHit> castQuery(const PhysicsWorld::Impl& w, RayCast cast, glm::vec3 origin, glm::vec3 direction,
                                float maxDistance, const QueryOptions& options) {
    glm::vec3 dir;
    float length;
    if (!usableRay(origin, direction, maxDistance, dir, length)) return std::nullopt;
    // kNoSlot as the ignored body means that no body is left out.
    QueryFilter filter{options.layerMask, options.ignoreTriggers, kNoSlot};
    SweepHit h;
    if (!(w.*cast)(toBt(origin), toBt(origin + dir * length), filter, h)) return std::nullopt;
    RayHit r;
    // The fraction refers to the capped length from usableRay: 0.25 of a length of 20 is a
    // distance of 5.
    r.distance = h.fraction * length;
    r.point = origin + dir * r.distance;
    r.normal = h.normal;
    r.collider = w.refOf(h.collider);
    return r;
}
}  // namespace

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            const QueryOptions& options) const {
    return castQuery(*impl_, &Impl::castRay, origin, direction, maxDistance, options);
}

std::optional<RayHit> PhysicsWorld::wheelRaycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 const QueryOptions& options) const {
    return castQuery(*impl_, &Impl::castWheelRay, origin, direction, maxDistance, options);
}

std::vector<RayHit> PhysicsWorld::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                             const QueryOptions& options) const {
    std::vector<RayHit> out;
    glm::vec3 dir;
    float length;
    if (!usableRay(origin, direction, maxDistance, dir, length)) return out;
    impl_->refreshAabbs();
    QueryFilter filter{options.layerMask, options.ignoreTriggers, kNoSlot};
    FilteredRayCallback cb(*impl_, filter, true);
    impl_->world->rayTest(toBt(origin), toBt(origin + dir * length), cb);
    // A mesh reports every triangle it crosses; keep each collider's nearest.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        // Sorting by collider first and fraction second puts each collider's nearest hit at the
        // head of its run. Hits (7, 0.5), (3, 0.8), (7, 0.2) become (3, 0.8), (7, 0.2), (7, 0.5),
        // and the loop below drops the last.
        return a.collider != b.collider ? a.collider < b.collider : a.fraction < b.fraction;
    });
    for (std::size_t i = 0; i < cb.hits.size(); ++i) {
        if (i > 0 && cb.hits[i].collider == cb.hits[i - 1].collider) continue;
        RayHit r;
        r.distance = cb.hits[i].fraction * length;
        r.point = origin + dir * r.distance;
        r.normal = cb.hits[i].normal;
        r.collider = impl_->refOf(cb.hits[i].collider);
        out.push_back(r);
    }
    // Orders the result from near to far. The sort is stable, so colliders at equal distance stay
    // in slot order, whatever order Bullet reported them in.
    std::stable_sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return out;
}

std::optional<RayHit> PhysicsWorld::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                               const QueryOptions& options) const {
    glm::vec3 dir;
    float length;
    if (!(radius > 0.0f) || !finite(radius)) {
        log::warning("physics: refused a sphere cast whose radius is not above 0");
        return std::nullopt;
    }
    if (!usableRay(origin, direction, maxDistance, dir, length)) return std::nullopt;
    impl_->refreshAabbs();
    QueryFilter filter{options.layerMask, options.ignoreTriggers, kNoSlot};
    btSphereShape sphere(radius);
    btVector3 from = toBt(origin);
    btVector3 to = toBt(origin + dir * length);
    // The last argument leaves out colliders met at fraction 0, so a sphere that starts in contact
    // with something reports what lies beyond it instead.
    FilteredSweepCallback cb(*impl_, filter, to - from, true);
    impl_->world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), cb);
    if (cb.hit.collider == kNoSlot) return std::nullopt;
    RayHit r;
    // How far the sphere's centre travels before contact. The point below is the contact on the
    // surface, so it generally does not lie at this distance along the ray.
    r.distance = cb.hit.fraction * length;
    r.point = cb.hit.point;
    r.normal = cb.hit.normal;
    r.collider = impl_->refOf(cb.hit.collider);
    return r;
}

// ---------------------------------------------------------------- characters

namespace {

// What blocks a character: the layers in its layer's row of layerRows, without triggers. Its own
// body is ignored, as the sweep starts inside that body's capsule and would otherwise hit it.
QueryFilter characterFilter(const PhysicsWorld::Impl& w, const CharacterRec& ch) {
    QueryFilter f;
    f.layerMask = w.layerRows[ch.desc.layer];
    f.ignoreTriggers = true;
    f.ignoreBody = ch.body;
    return f;
}

// Turns the slope limit into the smallest upward normal component that still counts as ground. A
// limit of 45 degrees gives about 0.707, so a floor with n.y = 1 passes and a wall with n.y = 0
// does not.
float cosSlope(const CharacterRec& ch) {
    return std::cos(glm::radians(std::clamp(ch.desc.slopeLimitDegrees, 0.0f, 90.0f)));
}

}  // namespace

// Collide and slide: move until something is met, keep the skin gap, then go
// on along the surface with what is left of the motion.
glm::vec3 PhysicsWorld::Impl::slideCharacter(CharacterRec& ch, glm::vec3 from, glm::vec3 motion,
                                             unsigned& hits) const {
    const QueryFilter filter = characterFilter(*this, ch);
    const float walkable = cosSlope(ch);
    const float skin = ch.desc.skinWidth;
    const glm::vec3 original = motion;
    glm::vec3 pos = from;
    // The limit on rounds bounds the work in corners, where each slide can meet another surface.
    // Motion left after the fifth round is dropped.
    for (int iteration = 0; iteration < 5; ++iteration) {
        float len = glm::length(motion);
        // Ends the slide when next to nothing is left, and keeps the division below away from
        // zero.
        if (len < 1e-6f) break;
        glm::vec3 dir = motion / len;
        SweepHit h;
        if (!sweep(*ch.sweepShape, toBt(pos), toBt(pos + motion), filter, h)) {
            pos += motion;
            break;
        }
        // Stops one skin width short, measured along the motion: length 1, a hit at 0.5 and skin
        // 0.02 give a travel of 0.48. Closer than the skin it becomes 0, so the character is not
        // pushed back.
        float travel = std::max(0.0f, h.fraction * len - skin);
        pos += dir * travel;
        glm::vec3 n = h.normal;
        // Sorts the surface by its normal: walkable ground is below, one facing clearly downward
        // is above, and the rest, including slopes too steep to walk, counts as sides. Bits are
        // added to those already in hits.
        if (n.y >= walkable) hits |= kHitBelow;
        else if (n.y <= -0.5f) hits |= kHitAbove;
        else hits |= kHitSides;
        glm::vec3 rest = dir * (len - travel);
        // Removes the part of the motion that goes into the surface. With rest (0.6, 0, -0.8) and
        // normal (-1, 0, 0) the dot product is -0.6, which leaves (0, 0, -0.8) along the wall.
        rest -= n * glm::dot(rest, n);
        // Too steep to walk: it may slide down it but never climb it.
        if (n.y < walkable && n.y > 0.0f && rest.y > 0.0f) rest.y = 0.0f;
        // Stops when the slide would no longer make headway in the direction first asked for,
        // which keeps a character from bouncing back and forth in a corner. A straight fall onto a
        // flat floor ends here too, with nothing left.
        if (glm::dot(rest, original) <= 0.0f) break;
        motion = rest;
    }
    return pos;
}

// Looks for walkable ground straight below, up to distance. It moves nothing and sets landed only
// on success; ground that is too steep counts as no ground.
bool PhysicsWorld::Impl::probeGround(const CharacterRec& ch, glm::vec3 from, float distance, glm::vec3& landed) const {
    SweepHit h;
    glm::vec3 to = from - glm::vec3(0.0f, distance, 0.0f);
    if (!sweep(*ch.sweepShape, toBt(from), toBt(to), characterFilter(*this, ch), h)) return false;
    if (h.normal.y < cosSlope(ch)) return false;
    // Leaves the skin gap above the ground: a distance of 0.3, a hit at 0.5 and skin 0.02 move the
    // character down by 0.13. It never moves up.
    landed = from - glm::vec3(0.0f, std::max(0.0f, h.fraction * distance - ch.desc.skinWidth), 0.0f);
    return true;
}

void PhysicsWorld::Impl::placeCharacter(CharacterRec& ch, glm::vec3 position) {
    BodyRec& b = bodies.items[ch.body];
    btTransform t(btQuaternion::getIdentity(), toBt(position));
    b.rigidBody->setWorldTransform(t);
    // The interpolation pose is set as well, so that Bullet does not blend from the old place. The
    // bounding box is then updated so that the broadphase finds the capsule where it now is.
    b.rigidBody->setInterpolationWorldTransform(t);
    world->updateSingleAabb(b.rigidBody.get());
}

void PhysicsWorld::Impl::moveCharactersByGravity(float dt) {
    for (CharacterRec& ch : characters.items) {
        if (!ch.alive || !ch.desc.useGravity) continue;
        glm::vec3 pos = toGlm(bodies.items[ch.body].rigidBody->getWorldTransform().getOrigin());
        // A grounded character is held to the floor by a short probe instead of gaining speed each
        // step. If the floor is gone, it falls in this same step.
        if (ch.grounded) {
            glm::vec3 landed;
            // The reach covers the skin gap with some slack: a skin of 0.08 gives 0.17.
            if (probeGround(ch, pos, 2.0f * ch.desc.skinWidth + 0.01f, landed)) {
                ch.verticalSpeed = 0.0f;
                placeCharacter(ch, landed);
                continue;
            }
            ch.grounded = false;
        }
        // Speed changes before the move, so the new speed already counts in this step. With
        // gravity -10 and dt 0.02, a start from rest gives a speed of -0.2 and a move of -0.004.
        ch.verticalSpeed += settings.gravity.y * dt;
        unsigned hits = 0;
        pos = slideCharacter(ch, pos, glm::vec3(0.0f, ch.verticalSpeed * dt, 0.0f), hits);
        if (hits & kHitBelow) {
            ch.grounded = true;
            ch.verticalSpeed = 0.0f;
        }
        if ((hits & kHitAbove) && ch.verticalSpeed > 0.0f) ch.verticalSpeed = 0.0f;
        placeCharacter(ch, pos);
    }
}

CharacterId PhysicsWorld::createCharacter(const CharacterDesc& desc) {
    Impl& w = *impl_;
    // The comparisons are negated so that NaN, which fails every comparison, is refused too. All
    // checks come before anything is created, so a refusal leaves no stray body or collider.
    if (!finite(desc.position) || !(desc.radius > 0.0f) || !finite(desc.radius) || !finite(desc.height) ||
        !(desc.stepOffset >= 0.0f) || !finite(desc.stepOffset) || !(desc.skinWidth >= 0.0f) ||
        !finite(desc.skinWidth) || !finite(desc.slopeLimitDegrees)) {
        log::warning("physics: refused a character with a non-finite or negative size");
        return {};
    }
    // The layer is later used as an index into layerRows, so it has to be in range.
    if (desc.layer < 0 || desc.layer >= kLayerCount) {
        log::warning("physics: refused a character on layer " + std::to_string(desc.layer));
        return {};
    }
    BodyDesc bd;
    // A kinematic body is not moved by forces or contacts in the solver; placeCharacter sets its
    // pose.
    bd.kind = BodyKind::Kinematic;
    bd.position = desc.position;
    bd.userValue = desc.userValue;
    BodyId body = createBody(bd);
    ColliderDesc cd;
    cd.shape = ShapeKind::Capsule;
    cd.radius = desc.radius;
    // A capsule cannot be shorter than its two round ends. Radius 0.5 with height 0.6 is raised to
    // 1.0, which is a sphere.
    cd.height = std::max(desc.height, 2.0f * desc.radius);
    cd.layer = desc.layer;
    cd.userValue = desc.userValue;
    ColliderId collider = createCollider(cd, body);

    std::uint32_t slot = w.characters.add();
    CharacterRec& ch = w.characters.items[slot];
    ch.desc = desc;
    // Stores the raised height, so that the record agrees with the collider and the sweep shape.
    ch.desc.height = cd.height;
    ch.body = body.index;
    ch.collider = collider.index;
    // Bullet's capsule height is that of the middle cylinder alone: radius 0.4 and full height 1.8
    // give 1.0.
    ch.sweepShape = std::make_unique<btCapsuleShape>(desc.radius, cd.height - 2.0f * desc.radius);
    // The link back from body to character, which destroyCharacter clears again.
    w.bodies.items[body.index].character = slot;
    return CharacterId{slot, ch.generation};
}

void PhysicsWorld::destroyCharacter(CharacterId id) {
    Impl& w = *impl_;
    CharacterRec* ch = w.characters.find(id);
    if (!ch) return;
    // Both indices are copied first because the record is removed before they are used.
    std::uint32_t body = ch->body;
    std::uint32_t collider = ch->collider;
    w.characters.remove(id.index);
    // Cleared before the body is destroyed, so that the body does not name a character slot that
    // is already free.
    w.bodies.items[body].character = kNoSlot;
    destroyCollider(ColliderId{collider, w.colliders.items[collider].generation});
    destroyBody(BodyId{body, w.bodies.items[body].generation});
}

bool PhysicsWorld::contains(CharacterId id) const { return impl_->characters.find(id) != nullptr; }

// Moves sideways first, with a try at stepping up, then vertically, and last pulls a walking
// character down to the ground. All of this works on a local position; the body is placed once at
// the end. The result is a set of hit bits, and kHitNone also stands for a refused move.
unsigned PhysicsWorld::moveCharacter(CharacterId id, glm::vec3 delta) {
    Impl& w = *impl_;
    CharacterRec* chp = w.characters.find(id);
    if (!chp) {
        log::warning("physics: moveCharacter on a destroyed or unknown character");
        return kHitNone;
    }
    CharacterRec& ch = *chp;
    if (!finite(delta)) {
        log::warning("physics: refused a non-finite move for character " + std::to_string(id.index));
        return kHitNone;
    }
    const float skin = ch.desc.skinWidth;
    glm::vec3 start = toGlm(w.bodies.items[ch.body].rigidBody->getWorldTransform().getOrigin());
    glm::vec3 pos = start;
    unsigned hits = kHitNone;
    glm::vec3 horizontal(delta.x, 0.0f, delta.z);
    // Horizontal distance from the start, used to judge which of the two paths gets farther.
    auto across = [&](glm::vec3 p) { return glm::length(glm::vec3(p.x - start.x, 0.0f, p.z - start.z)); };

    if (glm::length(horizontal) > 1e-7f) {
        unsigned plainHits = 0;
        glm::vec3 plain = w.slideCharacter(ch, pos, horizontal, plainHits);
        glm::vec3 chosen = plain;
        unsigned chosenHits = plainHits;
        // A step is tried only after a side hit, and only from the ground, so a character in the
        // air cannot climb a ledge this way.
        if ((plainHits & kHitSides) && ch.grounded && ch.desc.stepOffset > 0.0f) {
            // Try the step: up by the step height, across, then back down onto walkable ground.
            SweepHit up;
            float lift = ch.desc.stepOffset;
            if (w.sweep(*ch.sweepShape, toBt(pos), toBt(pos + glm::vec3(0.0f, lift, 0.0f)), characterFilter(w, ch),
                        up)) {
                // Something overhead limits the lift: a step of 0.3 blocked at 0.5 with skin 0.02
                // leaves 0.13.
                lift = std::max(0.0f, up.fraction * lift - skin);
            }
            unsigned stepHits = 0;
            glm::vec3 raised = w.slideCharacter(ch, pos + glm::vec3(0.0f, lift, 0.0f), horizontal, stepHits);
            glm::vec3 landed;
            // The probe reaches back down past the starting height. The step is taken only if it
            // ends on walkable ground and gets clearly farther than the plain slide; the small
            // margin keeps rounding from deciding.
            if (w.probeGround(ch, raised, lift + 2.0f * skin, landed) && across(landed) > across(plain) + 1e-4f) {
                chosen = landed;
                // The riser that was stepped over does not count as a side hit. The next line puts
                // the side bit back if the raised path was itself cut short by something.
                chosenHits = (stepHits & ~static_cast<unsigned>(kHitSides)) | kHitBelow;
                if (across(landed) + 1e-4f < glm::length(horizontal)) chosenHits |= stepHits & kHitSides;
            }
        }
        pos = chosen;
        hits |= chosenHits;
    }
    if (delta.y != 0.0f) {
        unsigned verticalHits = 0;
        pos = w.slideCharacter(ch, pos, glm::vec3(0.0f, delta.y, 0.0f), verticalHits);
        hits |= verticalHits;
    }
    // Stay on the ground when walking down a slope or off a low step.
    if (ch.grounded && delta.y <= 0.0f && !(hits & kHitBelow)) {
        // Reaches as far down as the character can step up, plus two skins: 0.3 and 0.02 give
        // 0.34. An upward move never gets here, so a jump is not pulled back to the floor.
        glm::vec3 landed;
        if (w.probeGround(ch, pos, ch.desc.stepOffset + 2.0f * skin, landed)) {
            pos = landed;
            hits |= kHitBelow;
        }
    }
    // Grounded follows from this move's hits alone. It decides whether the next move may step up
    // and whether gravity probes for the floor or lets the character fall.
    ch.grounded = (hits & kHitBelow) != 0;
    if (ch.grounded) ch.verticalSpeed = 0.0f;
    if ((hits & kHitAbove) && ch.verticalSpeed > 0.0f) ch.verticalSpeed = 0.0f;
    w.placeCharacter(ch, pos);
    return hits;
}

// An unknown or destroyed character counts as not grounded.
bool PhysicsWorld::isGrounded(CharacterId id) const {
    const CharacterRec* ch = impl_->characters.find(id);
    return ch && ch->grounded;
}

// Read from the body's pose, which is the same point as the position in the description. An
// unknown id gives the zero vector, which is also a valid position, so use contains to tell them
// apart.
glm::vec3 PhysicsWorld::characterPosition(CharacterId id) const {
    const CharacterRec* ch = impl_->characters.find(id);
    return ch ? toGlm(impl_->bodies.items[ch->body].rigidBody->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

void PhysicsWorld::setCharacterPosition(CharacterId id, glm::vec3 position) {
    CharacterRec* ch = impl_->characters.find(id);
    if (!ch) {
        log::warning("physics: setCharacterPosition on a destroyed or unknown character");
        return;
    }
    if (!finite(position)) {
        log::warning("physics: refused a non-finite position for character " + std::to_string(id.index));
        return;
    }
    // This is a jump to a new place with no sweep on the way. Grounded and speed are reset because
    // they belonged to the old place; the next move or gravity step finds the ground anew.
    ch->grounded = false;
    ch->verticalSpeed = 0.0f;
    impl_->placeCharacter(*ch, position);
}

float PhysicsWorld::characterVerticalSpeed(CharacterId id) const {
    const CharacterRec* ch = impl_->characters.find(id);
    return ch ? ch->verticalSpeed : 0.0f;
}

// An unknown character gives a default handle.
BodyId PhysicsWorld::characterBody(CharacterId id) const {
    const CharacterRec* ch = impl_->characters.find(id);
    return ch ? impl_->bodyHandle(ch->body) : BodyId{};
}

// The handle is built from the stored slot and the slot's current generation, as the record keeps
// only the index.
ColliderId PhysicsWorld::characterCollider(CharacterId id) const {
    const CharacterRec* ch = impl_->characters.find(id);
    return ch ? ColliderId{ch->collider, impl_->colliders.items[ch->collider].generation} : ColliderId{};
}

}  // namespace eng
