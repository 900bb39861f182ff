// Rigid bodies, colliders, the character controller, queries and world settings.
#include "platform/physics/physics.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_service.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace eng {

// Keeps component settings and a physics world in step, and answers queries on that world. Each
// component stores its own values; while enabled it may also hold a handle to a body, collider or
// character, and an empty handle means it is out of the world. Rigidbody setters validate, store,
// then forward to the live body, while a changed shape is destroyed and created again. Bodies take
// over the colliders below them when enabled and hand them on when disabled. Queries sync
// transforms first, then turn world hits back into components through the user values given at
// creation.
ENG_REGISTER(Rigidbody)
ENG_REGISTER(Collider)
ENG_REGISTER(BoxCollider)
ENG_REGISTER(SphereCollider)
ENG_REGISTER(CapsuleCollider)
ENG_REGISTER(MeshCollider)
ENG_REGISTER(TerrainCollider)
ENG_REGISTER(CharacterController)
ENG_REGISTER(PhysicsSceneSettings)

namespace {

// The vector and quaternion overloads pass only when no component is NaN or infinite; one bad
// component refuses the whole value.
bool finite(float v) { return std::isfinite(v); }
bool finite(Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(Quat q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

// Returns void so that a setter can log and leave in one statement, before it has stored anything.
void refused(const Component& c, const std::string& what) {
    log::warning("physics: refused " + what + " for " + c.typeName() + " on \"" + c.object().path() + "\"");
}

PhysicsService& service() { return PhysicsService::get(); }

// Takes three neighbouring bits, x lowest. With bits = 17 (binary 010001), shift 0 gives x only,
// and shift 3 leaves 2 (binary 010), which gives y only.
glm::bvec3 axisBits(int bits, int shift) {
    return glm::bvec3((bits >> shift) & 1, (bits >> (shift + 1)) & 1, (bits >> (shift + 2)) & 1);
}

}  // namespace

// ---------------------------------------------------------------- Rigidbody

void Rigidbody::bind(ClassBuilder<Rigidbody>& b) {
    // Bound through getters and setters, so a write by name gets the same checks as a call and
    // reaches the live body. "constraints" and "freezeRotation" share the rotation bits, so
    // whichever is written last decides them.
    b.property("mass", &Rigidbody::mass, &Rigidbody::setMass)
        .property("drag", &Rigidbody::drag, &Rigidbody::setDrag)
        .property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
        .property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic)
        .property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints)
        .property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::setFreezeRotation)
        .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
        .property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
        .op("Stop", &Rigidbody::Stop);
}

float Rigidbody::mass() const { return desc_.mass; }

void Rigidbody::setMass(float kilograms) {
    // The negated comparison also catches NaN, for which every ordered comparison is false; the
    // finite test is left to catch infinity.
    if (!(kilograms > 0.f) || !finite(kilograms)) return refused(*this, "a mass that is not above 0");
    desc_.mass = kilograms;
    if (hasBody()) physicsWorld().setMass(body_, kilograms);
}

float Rigidbody::drag() const { return desc_.drag; }

void Rigidbody::setDrag(float drag) {
    // Zero is accepted here, unlike for mass.
    if (!(drag >= 0.f) || !finite(drag)) return refused(*this, "a negative or non-finite drag");
    desc_.drag = drag;
    if (hasBody()) physicsWorld().setDrag(body_, drag);
}

float Rigidbody::angularDrag() const { return desc_.angularDrag; }

void Rigidbody::setAngularDrag(float drag) {
    if (!(drag >= 0.f) || !finite(drag)) return refused(*this, "a negative or non-finite angular drag");
    desc_.angularDrag = drag;
    if (hasBody()) physicsWorld().setAngularDrag(body_, drag);
}

bool Rigidbody::useGravity() const { return desc_.useGravity; }

void Rigidbody::setUseGravity(bool on) {
    desc_.useGravity = on;
    if (hasBody()) physicsWorld().setUseGravity(body_, on);
}

bool Rigidbody::isKinematic() const { return desc_.kind == BodyKind::Kinematic; }

void Rigidbody::setKinematic(bool on) {
    // Stored even without a body, since onEnable creates the body from desc_.
    desc_.kind = on ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (!hasBody()) return;
    PhysicsWorld& w = physicsWorld();
    w.setKinematic(body_, on);
    desc_.kind = w.kind(body_);  // a body holding a mesh collider stays kinematic
}

// Packs the frozen axes into six bits: 0 to 2 for position x, y, z and 3 to 5 for rotation x, y,
// z. Position y with rotation x and z frozen gives 2 + 8 + 32 = 42.
int Rigidbody::constraints() const {
    int bits = 0;
    for (int i = 0; i < 3; ++i) {
        if (desc_.freezePosition[i]) bits |= 1 << i;
        if (desc_.freezeRotation[i]) bits |= 8 << i;
    }
    return bits;
}

void Rigidbody::setConstraints(int bits) {
    // The reverse of constraints(); bits above the sixth are ignored. Both axis sets are replaced,
    // so a caller who wants to add one axis must pass the old bits too.
    desc_.freezePosition = axisBits(bits, 0);
    desc_.freezeRotation = axisBits(bits, 3);
    if (!hasBody()) return;
    physicsWorld().setFreezePosition(body_, desc_.freezePosition);
    physicsWorld().setFreezeRotation(body_, desc_.freezeRotation);
}

// True only when all three axes are frozen; a body with two frozen rotation axes reads false.
bool Rigidbody::freezeRotation() const { return glm::all(desc_.freezeRotation); }

void Rigidbody::setFreezeRotation(bool on) {
    // Starts from the current bits and changes just those in kFreezeRotation, so the other
    // constraints survive.
    setConstraints(on ? (constraints() | kFreezeRotation) : (constraints() & ~kFreezeRotation));
}

// Without a body this is the stored velocity, which onEnable gives to a dynamic body when it is
// created.
Vec3 Rigidbody::velocity() const { return hasBody() ? physicsWorld().velocity(body_) : velocity_; }

void Rigidbody::setVelocity(Vec3 v) {
    if (!finite(v)) return refused(*this, "a non-finite velocity");
    if (hasBody()) {
        physicsWorld().setVelocity(body_, v);
    } else {
        // Only the body-less case writes the member. While a body lives its velocity is in the
        // world, and velocity_ may hold an older value.
        velocity_ = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return hasBody() ? physicsWorld().angularVelocity(body_) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 v) {
    if (!finite(v)) return refused(*this, "a non-finite angular velocity");
    if (hasBody()) {
        physicsWorld().setAngularVelocity(body_, v);
    } else {
        angularVelocity_ = v;
    }
}

Vec3 Rigidbody::position() const { return hasBody() ? physicsWorld().position(body_) : transform().position(); }
Quat Rigidbody::rotation() const { return hasBody() ? physicsWorld().rotation(body_) : transform().rotation(); }

void Rigidbody::setPosition(Vec3 p) {
    if (!finite(p)) return refused(*this, "a non-finite position");
    // The transform is written first, and also without a body, so that a later onEnable creates
    // the body at this place.
    transform().setPosition(p);
    if (!hasBody()) return;
    physicsWorld().setPosition(body_, p);
    // Records the pose both sides now share, read back from the transform rather than taken from
    // the argument.
    syncedPosition_ = transform().position();
}

void Rigidbody::setRotation(Quat q) {
    // A quaternion of almost no length is refused as well, because it cannot be normalised into a
    // rotation.
    if (!finite(q) || glm::length(q) < 1e-6f) return refused(*this, "a non-finite rotation");
    transform().setRotation(q);
    if (!hasBody()) return;
    // The body gets the rotation as the transform reports it, not the raw argument, so the two
    // agree even if the transform adjusts what it stores.
    physicsWorld().setRotation(body_, transform().rotation());
    syncedRotation_ = transform().rotation();
}

void Rigidbody::teleport(Vec3 p, Quat q) {
    // Both parts are checked before either is applied; otherwise a bad rotation would leave the
    // body moved but not turned and still carrying its old velocity.
    if (!finite(p) || !finite(q) || glm::length(q) < 1e-6f) return refused(*this, "a non-finite pose");
    setPosition(p);
    setRotation(q);
    Stop();
}

void Rigidbody::Stop() {
    setVelocity(Vec3(0.f));
    setAngularVelocity(Vec3(0.f));
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (!finite(force)) return refused(*this, "a non-finite force");
    // Without a body a valid force is dropped silently; unlike a velocity it is not kept for
    // later.
    if (hasBody()) physicsWorld().addForce(body_, force, mode);
}

// Turns the force from the body's own axes into world axes, using the live body's rotation when
// there is one.
void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) { addForce(rotation() * force, mode); }

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 point, ForceMode mode) {
    if (!finite(force) || !finite(point)) return refused(*this, "a non-finite force");
    if (hasBody()) physicsWorld().addForceAtPosition(body_, force, point, mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (!finite(torque)) return refused(*this, "a non-finite torque");
    if (hasBody()) physicsWorld().addTorque(body_, torque, mode);
}

Vec3 Rigidbody::pointVelocity(Vec3 point) const {
    // Without a body the answer is the stored linear velocity alone; the stored spin adds nothing.
    return hasBody() ? physicsWorld().pointVelocity(body_, point) : velocity_;
}

bool Rigidbody::isSleeping() const { return hasBody() && physicsWorld().isSleeping(body_); }

void Rigidbody::onEnable() {
    PhysicsService& s = service();
    // Works on a copy, so the pose and user value of this one creation do not end up in the
    // lasting settings.
    BodyDesc d = desc_;
    d.position = transform().position();
    d.rotation = transform().rotation();
    // This value travels with the body through the world and lets hitOf find the component again.
    d.userValue = userValueOf(*this);
    PhysicsWorld& w = s.world();
    body_ = w.createBody(d);
    // Leaving here skips both created() and addBody(). onDisable in turn stops when there is no
    // body, so the service's calls stay paired.
    if (body_.empty()) {
        log::warning("physics: the rigid body on \"" + object().path() + "\" stays out of the world");
        return;
    }
    s.created();
    s.addBody(this);
    syncedPosition_ = transform().position();
    syncedRotation_ = transform().rotation();
    syncedVersion_ = transform().version();
    // Velocities set before the body existed are applied now, but only to a dynamic body; a
    // kinematic one starts without them.
    if (d.kind == BodyKind::Dynamic) {
        if (velocity_ != Vec3(0.f)) w.setVelocity(body_, velocity_);
        if (angularVelocity_ != Vec3(0.f)) w.setAngularVelocity(body_, angularVelocity_);
    }
    // Colliders already in the world below this object now move with it.
    for (Collider* c : object().getComponentsInChildren<Collider>(true)) {
        // The nearestBody test keeps colliders under a nested rigid body with that body.
        // Characters are left out, because they are moved by their controller and not by a body.
        if (c->inWorld() && !c->asCharacter_ && c->attachedRigidbody() != this && nearestBody(c->object()) == this) {
            s.attach(*c, this);
        }
    }
}

void Rigidbody::onDisable() {
    if (!hasBody()) return;
    PhysicsService& s = service();
    PhysicsWorld& w = s.world();
    // The world keeps the colliders where they are, as static ones.
    w.destroyBody(body_);
    // From here on hasBody() is false, so calls on this component fall back to the transform and
    // the stored values.
    body_ = {};
    // Clears the stored velocities, so enabling again starts from rest unless new ones are set in
    // between.
    velocity_ = angularVelocity_ = Vec3(0.f);
    s.removeBody(this);
    s.destroyed();
    for (Collider* c : object().getComponentsInChildren<Collider>(true)) {
        if (!c->inWorld() || c->attachedRigidbody() != this) continue;
        // The link to this body is dropped first; the collider then goes to whichever body
        // nearestBody finds now, such as one further up, or to none.
        c->body_.reset();
        s.attach(*c, nearestBody(c->object()));
    }
}

// ---------------------------------------------------------------- Collider

void Collider::bind(ClassBuilder<Collider>& b) {
    b.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
        .property("center", &Collider::center, &Collider::setCenter);
}

void Collider::setTrigger(bool on) {
    trigger_ = on;
    // A character's collider is not switched here; for it the flag is only stored.
    if (inWorld() && !asCharacter_) physicsWorld().setColliderTrigger(world_, on);
}

void Collider::setCenter(Vec3 c) {
    if (!finite(c)) return refused(*this, "a non-finite centre");
    center_ = c;
    // A new centre moves the shape without changing it, so the collider is not rebuilt; placing it
    // is left to the service's sync.
    if (inWorld()) service().syncAll();
}

Rigidbody* Collider::attachedRigidbody() const { return body_.get(); }

void Collider::onEnable() {
    // Registered before the shape is tried, and it stays registered when enterWorld turns the
    // shape down.
    service().addCollider(this);
    enterWorld();
}

void Collider::onDisable() {
    leaveWorld();
    service().removeCollider(this);
}

// Replaces the live collider by destroying it and creating a new one, so a world_ handle copied
// earlier must not be used afterwards. A disabled component does nothing here, as onEnable builds
// from the current values anyway.
void Collider::reshape() {
    // Also a collider whose last shape was unusable gets its chance again.
    if (!isActiveAndEnabled()) return;
    leaveWorld();
    enterWorld();
}

// Builds a description from the component and creates the collider. Each early return leaves
// world_ empty, which is how the rest of the class tells that the collider is out of the world.
void Collider::enterWorld() {
    PhysicsService& s = service();
    const Vec3 scale = transform().lossyScale();
    ColliderDesc d;
    // The scale is worked into the dimensions by describe(), because the description has an offset
    // and a rotation but no scale of its own.
    if (!describe(d, scale)) {
        log::warning("physics: " + typeName() + " on \"" + object().path() + "\" has no usable shape");
        return;
    }
    Rigidbody* rb = nearestBody(object());
    // A concave mesh is accepted as static or on a kinematic body only. The test comes before
    // creation, so nothing has to be undone.
    if (concaveShape(d.shape) && rb && !rb->isKinematic()) {
        log::warning("physics: the mesh collider on \"" + object().path() +
                     "\" cannot move with a dynamic body; it stays out of the world");
        return;
    }
    // The pose is taken relative to the body's object when there is one, so the collider moves
    // along with it. frameRotation() adds the turn a shape needs, such as a capsule lying along x.
    framePose(object(), rb ? &rb->object() : nullptr, center_, frameRotation(), offset_, rotation_);
    d.offset = offset_;
    d.rotation = rotation_;
    d.trigger = trigger_;
    d.layer = worldLayer(object());
    d.userValue = userValueOf(*this);
    // An empty BodyId creates a collider that belongs to no body and so stands still as a static
    // one.
    world_ = s.world().createCollider(d, rb ? rb->bodyId() : BodyId{});
    if (world_.empty()) return;
    s.created();
    body_ = rb ? Ref<Rigidbody>(rb) : Ref<Rigidbody>();
    layer_ = d.layer;
    // Scale, parent and transform version are remembered as they were when this collider was
    // built.
    scale_ = scale;
    parent_ = object().parent();
    syncedVersion_ = transform().version();
    hearingVersion_ = ~0ull;
    s.colliderPlaced();
}

void Collider::leaveWorld() {
    // Makes the call harmless for a collider that never got in, which reshape and onDisable both
    // rely on.
    if (!inWorld()) return;
    PhysicsService& s = service();
    s.world().destroyCollider(world_);
    s.destroyed();
    world_ = {};
    body_.reset();
}

// ---------------------------------------------------------------- shapes

void BoxCollider::bind(ClassBuilder<BoxCollider>& b) {
    b.base<Collider>().property("size", &BoxCollider::size, &BoxCollider::setSize);
}

void BoxCollider::setSize(Vec3 s) {
    if (!finite(s)) return refused(*this, "a non-finite size");
    // Zero and negative sizes are stored: describe() takes the absolute value of a negative one
    // and turns down a zero one.
    size_ = s;
    reshape();
}

bool BoxCollider::describe(ColliderDesc& out, Vec3 scale) const {
    out.shape = ShapeKind::Box;
    // Half sizes after scaling, with mirroring removed. A size of (2, -1, 4) at scale (1, 3, 0.5)
    // gives (1, 1.5, 1).
    out.halfExtents = glm::abs(size_ * scale) * 0.5f;
    return out.halfExtents.x > 0.f && out.halfExtents.y > 0.f && out.halfExtents.z > 0.f;
}

namespace {

// One quad, wound so that its front faces away from `inside`.
void addQuad(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
    // Indices count from the vertices already present, so quads can be appended to a list that
    // holds other geometry. The corners must be passed in order around the edge, since both
    // triangles share the diagonal a to c.
    const int base = static_cast<int>(v.size());
    v.insert(v.end(), {a, b, c, d});
    const Vec3 outward = (a + b + c + d) * 0.25f - inside;
    // Compares the normal of a, b, c with the direction away from the inside point. For the top of
    // an unscaled box the normal points down while outward is up, so the second and third corners
    // of each triangle are swapped. Because the points are already transformed, a mirroring scale
    // is handled too.
    if (glm::dot(glm::cross(b - a, c - a), outward) >= 0.f) {
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    } else {
        idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

}  // namespace

// Appends the box in world space as six separate quads, 24 vertices and 36 indices. Corners are
// repeated per face, not shared.
bool BoxCollider::appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const Vec3 h = size_ * 0.5f;
    const Transform& t = transform();
    // The arguments are signs that pick a corner: -1 or 1 times the half size, around the centre,
    // in local space before the transform is applied.
    auto corner = [&](float x, float y, float z) { return t.transformPoint(center() + Vec3(x * h.x, y * h.y, z * h.z)); };
    const Vec3 mid = t.transformPoint(center());
    const Vec3 c000 = corner(-1, -1, -1), c100 = corner(1, -1, -1), c110 = corner(1, 1, -1), c010 = corner(-1, 1, -1);
    const Vec3 c001 = corner(-1, -1, 1), c101 = corner(1, -1, 1), c111 = corner(1, 1, 1), c011 = corner(-1, 1, 1);
    addQuad(vertices, indices, c010, c110, c111, c011, mid);  // top
    addQuad(vertices, indices, c000, c100, c101, c001, mid);  // bottom
    addQuad(vertices, indices, c000, c100, c110, c010, mid);  // back
    addQuad(vertices, indices, c001, c101, c111, c011, mid);  // front
    addQuad(vertices, indices, c000, c001, c011, c010, mid);  // left
    addQuad(vertices, indices, c100, c101, c111, c110, mid);  // right
    return true;
}

void SphereCollider::bind(ClassBuilder<SphereCollider>& b) {
    b.base<Collider>().property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

void SphereCollider::setRadius(float r) {
    if (!finite(r)) return refused(*this, "a non-finite radius");
    // Zero or a negative radius is stored as well; describe() then reports no usable shape and the
    // collider stays out of the world.
    radius_ = r;
    reshape();
}

bool SphereCollider::describe(ColliderDesc& out, Vec3 scale) const {
    const Vec3 s = glm::abs(scale);
    out.shape = ShapeKind::Sphere;
    // A sphere cannot be stretched, so the largest axis scale counts. Radius 0.5 at scale (1, 2,
    // -3) becomes 1.5.
    out.radius = radius_ * std::max({s.x, s.y, s.z});
    return out.radius > 0.f;
}

void CapsuleCollider::bind(ClassBuilder<CapsuleCollider>& b) {
    b.base<Collider>()
        .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

void CapsuleCollider::setRadius(float r) {
    if (!finite(r)) return refused(*this, "a non-finite radius");
    radius_ = r;
    reshape();
}

void CapsuleCollider::setHeight(float h) {
    if (!finite(h)) return refused(*this, "a non-finite height");
    height_ = h;
    reshape();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) return refused(*this, "a capsule direction outside 0..2");
    direction_ = axis;
    reshape();
}

// Turns the capsule's Y onto the chosen axis: about z for x, about x for z. Which end lands on the
// positive side does not matter, because a capsule is symmetric.
Quat CapsuleCollider::frameRotation() const {
    // The world's capsule runs along its own Y.
    if (direction_ == 0) return glm::angleAxis(glm::radians(90.f), Vec3(0, 0, 1));
    if (direction_ == 2) return glm::angleAxis(glm::radians(90.f), Vec3(1, 0, 0));
    return Quat(1.f, 0.f, 0.f, 0.f);
}

bool CapsuleCollider::describe(ColliderDesc& out, Vec3 scale) const {
    const Vec3 s = glm::abs(scale);
    const float along = s[direction_];
    // The two axes across the capsule are found by wrapping round: direction 2 gives 0 and 1. The
    // larger one scales the radius, so the cross-section stays round.
    const float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
    out.shape = ShapeKind::Capsule;
    out.radius = radius_ * across;
    // The height includes both round caps, so it cannot be less than the diameter. Radius 0.5 and
    // height 2 along y at scale (3, 1, 1) give radius 1.5 and height 3, which is a sphere.
    out.height = std::max(height_ * along, 2.f * out.radius);
    return out.radius > 0.f;
}

void MeshCollider::bind(ClassBuilder<MeshCollider>& b) {
    // These are bound to the members directly, with no setter that would call reshape();
    // setTriangles() replaces the arrays and rebuilds in one step.
    b.base<Collider>()
        .field("vertices", &MeshCollider::vertices)
        .field("indices", &MeshCollider::indices)
        .field("mesh", &MeshCollider::mesh);
}

const std::vector<Vec3>& MeshCollider::usedVertices() const {
    // The component's own vertices win over the shared mesh, which is used only when they are
    // empty.
    return vertices.empty() && mesh ? mesh->vertices : vertices;
}

const std::vector<int>& MeshCollider::usedIndices() const {
    // Tests the vertices and not the indices, so that both arrays come from the same source. Own
    // indices without own vertices are ignored when a mesh is set.
    return vertices.empty() && mesh ? mesh->indices : indices;
}

void MeshCollider::setTriangles(std::vector<Vec3> v, std::vector<int> i) {
    vertices = std::move(v);
    indices = std::move(i);
    reshape();
}

bool MeshCollider::describe(ColliderDesc& out, Vec3 scale) const {
    const std::vector<Vec3>& v = usedVertices();
    const std::vector<int>& idx = usedIndices();
    // With three indices per triangle, a leftover index means the list is malformed, and the whole
    // mesh is turned down.
    if (v.empty() || idx.empty() || idx.size() % 3 != 0) return false;
    auto m = std::make_shared<TriangleMesh>();
    m->vertices.reserve(v.size());
    for (const Vec3& p : v) {
        if (!finite(p)) return false;
        // The scale goes into a fresh copy; the source arrays, perhaps shared through the mesh,
        // stay as they are.
        m->vertices.push_back(p * scale);
    }
    m->indices.reserve(idx.size());
    for (int i : idx) {
        // One index out of range refuses the whole shape, whereas appendTriangles() merely skips
        // the triangle. The sign is tested before the cast, which would turn a negative index into
        // a huge number.
        if (i < 0 || static_cast<size_t>(i) >= v.size()) return false;
        m->indices.push_back(static_cast<std::uint32_t>(i));
    }
    out.shape = ShapeKind::Mesh;
    out.mesh = std::move(m);
    return true;
}

bool MeshCollider::appendTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    const std::vector<Vec3>& v = usedVertices();
    const std::vector<int>& idx = usedIndices();
    // Empty indices pass here, in contrast to describe(): the vertices are then added without
    // triangles and the result is still true.
    if (v.empty() || idx.size() % 3 != 0) return false;
    const Transform& t = transform();
    const Mat4 m = t.localToWorld();
    // A mirroring scale turns the winding over.
    const bool flip = glm::determinant(Mat4(m)) < 0.f;
    // Taken before the vertices are appended, so that it points at the first of them.
    const int base = static_cast<int>(outVertices.size());
    for (const Vec3& p : v) outVertices.push_back(Vec3(m * Vec4(p, 1.f)));
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        // Only the triangle is skipped; all vertices were already added, so the other indices keep
        // their meaning.
        if (idx[i] < 0 || idx[i + 1] < 0 || idx[i + 2] < 0 || static_cast<size_t>(idx[i]) >= v.size() ||
            static_cast<size_t>(idx[i + 1]) >= v.size() || static_cast<size_t>(idx[i + 2]) >= v.size()) {
            continue;
        }
        outIndices.push_back(base + idx[i]);
        // Swapping the last two corners restores the winding. With base 10, the triangle 0, 1, 2
        // becomes 10, 12, 11 when flipped.
        outIndices.push_back(base + (flip ? idx[i + 2] : idx[i + 1]));
        outIndices.push_back(base + (flip ? idx[i + 1] : idx[i + 2]));
    }
    return true;
}

// ---------------------------------------------------------------- TerrainCollider

void TerrainCollider::bind(ClassBuilder<TerrainCollider>& b) {
    b.base<Collider>()
        .field("columns", &TerrainCollider::columns)
        .field("rows", &TerrainCollider::rows)
        .field("spacingX", &TerrainCollider::spacingX)
        .field("spacingZ", &TerrainCollider::spacingZ)
        .field("heights", &TerrainCollider::heights);
}

// Stores the grid unchecked; usable() judges it during the rebuild, and a grid that does not fit
// keeps the collider out of the world.
void TerrainCollider::setGrid(int c, int r, float sx, float sz, std::vector<float> h) {
    columns = c;
    rows = r;
    spacingX = sx;
    spacingZ = sz;
    heights = std::move(h);
    reshape();
}

// Needs at least one full cell and exactly one height per grid point. The size comparison comes
// last, so negative counts are ruled out before they are cast to an unsigned type.
bool TerrainCollider::usable() const {
    return columns >= 2 && rows >= 2 && spacingX > 0.f && spacingZ > 0.f && finite(spacingX) && finite(spacingZ) &&
           heights.size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
}

// Interpolates the height at a point in the collider's local, unscaled space, where the grid
// starts at the origin and extends along positive x and z.
bool TerrainCollider::heightAt(float x, float z, float& out) const {
    if (!usable()) return false;
    const float u = x / spacingX, v = z / spacingZ;
    // Written as a negated range test so that NaN coordinates are refused too. The far edges
    // themselves are allowed.
    if (!(u >= 0.f && v >= 0.f && u <= static_cast<float>(columns - 1) && v <= static_cast<float>(rows - 1)))
        return false;
    // Keeps the far edge in the last cell. With 5 columns and u = 4, i becomes 3 and the fraction
    // 1, so the reads stay inside the grid.
    const int i = std::min(static_cast<int>(u), columns - 2), j = std::min(static_cast<int>(v), rows - 2);
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    // Heights lie row by row: column a of row b is at b * columns + a.
    auto h = [&](int a, int b) { return heights[static_cast<std::size_t>(b * columns + a)]; };
    // The diagonal runs from (i, j) to (i + 1, j + 1).
    if (fu >= fv) {
        // Walks along x first, then along z, on the triangle that holds the point. Heights 0, 2
        // and 4 at (i, j), (i + 1, j) and (i + 1, j + 1), with fu = 0.75 and fv = 0.25, give 0 +
        // 1.5 + 0.5 = 2.
        out = h(i, j) + (h(i + 1, j) - h(i, j)) * fu + (h(i + 1, j + 1) - h(i + 1, j)) * fv;
    } else {
        // The other triangle, walked along z first. On the diagonal both formulas give the same
        // height, so the surface has no gap.
        out = h(i, j) + (h(i, j + 1) - h(i, j)) * fv + (h(i + 1, j + 1) - h(i, j + 1)) * fu;
    }
    return true;
}

bool TerrainCollider::describe(ColliderDesc& out, Vec3 scale) const {
    if (!usable()) return false;
    auto g = std::make_shared<HeightGrid>();
    g->columns = columns;
    g->rows = rows;
    // Spacing has to stay positive, so the sign of the horizontal scale is removed; heights keep
    // the sign of the vertical scale.
    g->spacingX = spacingX * std::fabs(scale.x);
    g->spacingZ = spacingZ * std::fabs(scale.z);
    g->heights.reserve(heights.size());
    for (float h : heights) {
        // usable() checks the number of heights but not their values, so that happens here, and a
        // single bad one refuses the grid.
        if (!finite(h)) return false;
        g->heights.push_back(h * scale.y);
    }
    out.shape = ShapeKind::Heightfield;
    out.heights = std::move(g);
    return true;
}

bool TerrainCollider::appendTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    if (!usable()) return false;
    const Mat4 m = transform().localToWorld();
    const int base = static_cast<int>(outVertices.size());
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const Vec3 p(static_cast<float>(i) * spacingX, heights[static_cast<std::size_t>(j * columns + i)],
                         static_cast<float>(j) * spacingZ);
            // Vertices go out in the same row order as the heights, which the index arithmetic
            // below depends on.
            outVertices.push_back(Vec3(m * Vec4(p, 1.f)));
        }
    }
    // Counter-clockwise seen from above.
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            // The corners of one cell. With 3 columns and base 0, the cell at i = 1, j = 1 has a =
            // 4, b = 5, c = 7, d = 8. Both triangles share the edge a to d, the same diagonal
            // heightAt() uses.
            const int a = base + j * columns + i, b = a + 1, c = a + columns, d = c + 1;
            for (int k : {a, c, d, a, d, b}) outIndices.push_back(k);
        }
    }
    return true;
}

// ---------------------------------------------------------------- CharacterController

void CharacterController::bind(ClassBuilder<CharacterController>& b) {
    b.base<Collider>()
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth);
}

void CharacterController::enterWorld() {
    PhysicsService& s = service();
    // Set before anything is created; setTrigger() and Rigidbody::onEnable test it to leave this
    // collider alone.
    asCharacter_ = true;
    CharacterDesc d;
    // The centre is added without the object's rotation or scale, and move() subtracts it the same
    // way. The two must stay matched, or the object would shift on every move.
    d.position = transform().position() + center_;
    d.radius = radius;
    d.height = height;
    d.slopeLimitDegrees = slopeLimit;
    d.stepOffset = stepOffset;
    d.skinWidth = skinWidth;
    d.layer = worldLayer(object());
    d.userValue = userValueOf(*this);
    PhysicsWorld& w = s.world();
    character_ = w.createCharacter(d);
    // Fails without a message here; character_ stays empty, isGrounded() is false and move() logs
    // a warning.
    if (character_.empty()) return;
    s.created();
    // The character brings its own collider. Holding its handle makes this component count as
    // being in the world like other colliders.
    world_ = w.characterCollider(character_);
    layer_ = d.layer;
    synced_ = transform().position();
    syncedVersion_ = transform().version();
}

void CharacterController::leaveWorld() {
    if (character_.empty()) return;
    PhysicsService& s = service();
    s.world().destroyCharacter(character_);
    s.destroyed();
    character_ = {};
    // Only the handle is cleared: the collider came with the character, so it is not destroyed
    // separately.
    world_ = {};
}

// Moves the character through the world by up to `delta`, writes the resulting place to the
// transform and returns the contact flags. A refused call changes neither position nor velocity.
unsigned CharacterController::move(Vec3 delta) {
    if (character_.empty()) {
        log::warning("physics: move on the character controller of \"" + object().path() +
                     "\", which is not in the world");
        return kHitNone;
    }
    if (!finite(delta)) {
        refused(*this, "a non-finite move");
        return kHitNone;
    }
    PhysicsWorld& w = physicsWorld();
    Transform& t = transform();
    // A transform that differs from the last synced place was moved by something else, so the
    // character is put there before it moves. A non-finite transform position is ignored and the
    // character goes on from where it was.
    if (t.position() != synced_ && finite(t.position())) w.setCharacterPosition(character_, t.position() + center_);
    const Vec3 before = w.characterPosition(character_);
    const unsigned hits = w.moveCharacter(character_, delta);
    const Vec3 after = w.characterPosition(character_);
    t.setPosition(after - center_);
    // Read back from the transform instead of using the computed value, so that rounding there is
    // not mistaken for an outside move next time.
    synced_ = t.position();
    const float dt = engine().deltaTime();
    // Speed comes from the distance really covered. Asking for 1 m but stopping at a wall after
    // 0.2 m with dt = 0.02 gives 10 m/s, not 50. A zero time step gives zero instead of a division
    // by zero.
    velocity_ = dt > 0.f ? (after - before) / dt : Vec3(0.f);
    return hits;
}

bool CharacterController::simpleMove(Vec3 speed) {
    // Takes a speed in metres per second and drops its vertical part; nothing is added here for
    // falling.
    move(Vec3(speed.x, 0.f, speed.z) * engine().deltaTime());
    return isGrounded();
}

bool CharacterController::isGrounded() const {
    return !character_.empty() && physicsWorld().isGrounded(character_);
}

// ---------------------------------------------------------------- queries

namespace {

std::optional<RaycastHit> hitOf(const RayHit& h) {
    // Yields null when the user value no longer leads to a collider component, and the hit is then
    // discarded.
    auto* c = dynamic_cast<Collider*>(componentOfUserValue(h.collider.colliderUser));
    if (!c) return std::nullopt;
    RaycastHit out;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    out.collider = Ref<Collider>(c);
    // Stays an empty reference when the collider that was hit has no rigid body.
    out.rigidbody = Ref<Rigidbody>(dynamic_cast<Rigidbody*>(componentOfUserValue(h.collider.bodyUser)));
    out.object = c->object().ref();
    return out;
}

bool usableRay(Vec3 origin, Vec3 direction, float maxDistance, const char* what) {
    // The direction need not have unit length, only more than almost none. A distance of zero or
    // infinity passes; NaN needs its own test because `maxDistance < 0` is false for it.
    if (finite(origin) && finite(direction) && glm::length(direction) > 1e-9f && !(maxDistance < 0.f) &&
        !std::isnan(maxDistance)) {
        return true;
    }
    log::warning(std::string("physics: refused a ") + what + " with a non-finite or zero direction");
    return false;
}

// Brings the world up to date before a query, so that transforms changed since the last step are
// taken into account.
PhysicsWorld& queryWorld() {
    PhysicsService& s = service();
    PhysicsWorld& w = s.world();
    s.syncForQuery();
    return w;
}

}  // namespace

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                           bool ignoreTriggers) {
    if (!usableRay(origin, direction, maxDistance, "raycast")) return std::nullopt;
    PhysicsWorld& w = queryWorld();
    const QueryOptions options{layerMask, ignoreTriggers};
    const std::optional<RayHit> nearest = w.raycast(origin, direction, maxDistance, options);
    if (!nearest) return std::nullopt;
    // The usual way out. Casting again for all hits is needed only when the nearest one has lost
    // its component.
    if (auto hit = hitOf(*nearest)) return hit;
    // The nearest collider's component has just gone: the next one along the ray counts.
    for (const RayHit& h : w.raycastAll(origin, direction, maxDistance, options)) {
        if (auto hit = hitOf(h)) return hit;
    }
    return std::nullopt;
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                            bool ignoreTriggers) {
    std::vector<RaycastHit> out;
    if (!usableRay(origin, direction, maxDistance, "raycast")) return out;
    // Keeps the order the world returns and leaves out hits without a live component.
    for (const RayHit& h : queryWorld().raycastAll(origin, direction, maxDistance, {layerMask, ignoreTriggers})) {
        if (auto hit = hitOf(h)) out.push_back(*hit);
    }
    return out;
}

std::optional<RaycastHit> Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              std::uint32_t layerMask, bool ignoreTriggers) {
    if (!usableRay(origin, direction, maxDistance, "sphere cast")) return std::nullopt;
    if (!(radius > 0.f) || !finite(radius)) {
        log::warning("physics: refused a sphere cast with a radius that is not above 0");
        return std::nullopt;
    }
    auto h = queryWorld().sphereCast(origin, radius, direction, maxDistance, {layerMask, ignoreTriggers});
    // Looks at the nearest hit only; if that one has no component the result is empty, without the
    // second try that raycast makes.
    return h ? hitOf(*h) : std::nullopt;
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log::warning("physics: layer out of 0..31 in ignoreLayerCollision (" + std::to_string(a) + ", " +
                     std::to_string(b) + ")");
        return;
    }
    PhysicsService& s = service();
    // Each layer has a row with one bit per other layer, and both directions are written so the
    // table stays symmetric. Ignoring layers 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
    auto set = [&](int row, int bit) {
        if (ignore) {
            s.ignoredLayers[row] |= 1u << bit;
        } else {
            s.ignoredLayers[row] &= ~(1u << bit);
        }
    };
    set(a, b);
    set(b, a);
    // The table in the service is the lasting record; a world is told only if it exists, and none
    // is asked for just to change a setting.
    if (s.hasWorld()) s.world().ignoreLayerCollision(a, b, ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    // Layers out of range read as colliding, without a warning.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (service().ignoredLayers[a] >> b) & 1u;
}

void Physics::resetLayerCollisions() {
    PhysicsService& s = service();
    // All bits clear means that no pair of layers is ignored; applySettings() then passes the
    // service's settings on.
    s.ignoredLayers.fill(0);
    s.applySettings();
}

Vec3 Physics::gravity() { return service().gravity; }

void Physics::setGravity(Vec3 g) {
    if (!finite(g)) {
        log::warning("physics: refused a non-finite gravity");
        return;
    }
    PhysicsService& s = service();
    s.gravity = g;
    // As with the layer table, the stored value is kept even when there is no world yet.
    if (s.hasWorld()) s.world().setGravity(g);
}

void Physics::syncTransforms() { service().syncAll(); }

// ---------------------------------------------------------------- scene settings

void PhysicsSceneSettings::bind(ClassBuilder<PhysicsSceneSettings>& b) {
    b.field("gravity", &PhysicsSceneSettings::gravity).field("ignoreCollisions", &PhysicsSceneSettings::ignoreCollisions);
}

void PhysicsSceneSettings::onEnable() {
    Physics::setGravity(gravity);
    // Must come before the loop, since it clears the whole table and would wipe the pairs just
    // set. Pairs left over from earlier settings end here.
    Physics::resetLayerCollisions();
    // A pair with a layer out of range is logged and skipped; the remaining pairs still apply.
    for (const LayerPair& p : ignoreCollisions) Physics::ignoreLayerCollision(p.a, p.b, true);
}

}  // namespace eng
