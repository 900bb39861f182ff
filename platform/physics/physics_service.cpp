// The physics service: world lifetime, the sync of moved objects into the
// world, the fixed step, the write-back of body poses and the delivery of the
// step's trigger and collision events to the objects' components.
#include "platform/physics/physics_service.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

namespace eng {

namespace {

// NaN and infinity both fail here. The sync code asks this before handing a pose to the world,
// since one NaN coordinate would also defeat each later equality test against the synced pose.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Packs index and generation into one ordered number, so a reused index with a new generation
// gives a different key. Index 2, generation 1 becomes 0x0000000200000001.
std::uint64_t key(ColliderId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }

// Leaves a hole instead of erasing, so a loop that is walking the list keeps its positions and the
// other entries keep their slots; compact() closes the holes later. The slot becomes -1, which the
// add methods read as "not registered", so removing twice does no harm.
template <class T>
void nullOut(std::vector<T*>& list, std::int32_t& slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < list.size()) list[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
}

}  // namespace

// ---- helpers shared by the physics components ----

void framePose(const SceneObject& o, const SceneObject* top, Vec3 center, Quat turn, Vec3& position, Quat& rotation) {
    Vec3 p = center;
    Quat q = turn;
    // Stops below `top`, so the body's own position and rotation stay out of the result. That is
    // why a collider carried along by its body compares equal to its stored offset in
    // syncColliders().
    for (const SceneObject* x = &o; x && x != top; x = x->parent()) {
        const Transform& t = x->transform;
        p = t.localPosition() + t.localRotation() * (t.localScale() * p);
        q = t.localRotation() * q;
    }
    // The frame of `top` carries no scale of its own here, so its scale is multiplied into the
    // offset.
    if (top) p = top->transform.lossyScale() * p;
    position = p;
    rotation = glm::normalize(q);
}

// Starts at the object itself and climbs. A Rigidbody that has no body in the world is passed over
// and the search goes on to the parents.
Rigidbody* nearestBody(const SceneObject& o) {
    for (const SceneObject* x = &o; x; x = x->parent()) {
        for (const auto& c : x->components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->hasBody()) return rb;
        }
    }
    return nullptr;
}

// The number stored in the world to find the component again. It packs the id the way
// componentOfUserValue() unpacks it: high 32 bits index, low 32 bits generation.
std::uint64_t userValueOf(const Component& c) {
    return (static_cast<std::uint64_t>(c.id().index) << 32) | c.id().generation;
}

// Zero stands for "no component". Other values go through the slot table with their generation, so
// callers must be ready for null when the component is gone.
Component* componentOfUserValue(std::uint64_t value) {
    if (value == 0) return nullptr;
    const SlotId id{static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value & 0xFFFFFFFFu)};
    return static_cast<Component*>(detail::componentSlots().get(id));
}

// The result can index the layer tables: anything outside the range is mapped to 0, while the
// object's own value is left as it was.
int worldLayer(const SceneObject& o) {
    if (o.layer >= 0 && o.layer < kLayerCount) return o.layer;
    log::warning("physics: \"" + o.path() + "\" is on layer " + std::to_string(o.layer) +
                 ", outside 0..31; its colliders use layer 0");
    return 0;
}

// ---- the service ----

PhysicsService& PhysicsService::get() {
    // Never destroyed: the engine may still hold the pointer at exit.
    static PhysicsService* s = [] {
        auto* p = new PhysicsService();
        // Registration sits inside the static's initializer, so it happens once, on the first call
        // from anywhere.
        engine().addService(p, ServiceOrder::Physics);
        return p;
    }();
    return *s;
}

// Creates the world on first use. The reference holds until a later call finds the world emptied
// and replaces it, so fetch it again rather than keep it; serial() tells whether it was replaced.
PhysicsWorld& PhysicsService::world() {
    // A world that held objects and is empty again is replaced, so that Bullet's caches
    // carry nothing from one scene into the next and a replayed scene steps identically.
    if (world_ && live_ == 0 && populated_) world_.reset();
    if (!world_) {
        world_ = std::make_unique<PhysicsWorld>();
        ++serial_;
        populated_ = false;
        // The stored pairs name colliders by ids of the old world, which mean nothing in the new
        // one.
        triggerPairs_.clear();
        contactPairs_.clear();
        applySettings();
    }
    // Latches once something lived in the world. Without it a new world, which also has a live
    // count of 0, could not be told from an emptied one.
    populated_ = populated_ || live_ > 0;
    return *world_;
}

// Works on world_ directly, because world() calls it while setting up a new world. Without a world
// it does nothing, and the settings are applied when one is created.
void PhysicsService::applySettings() {
    if (!world_) return;
    world_->setGravity(gravity);
    for (int a = 0; a < kLayerCount; ++a) {
        // Visits each unordered pair once, a layer with itself included, and reads it from the row
        // of the lower layer: bit 5 of ignoredLayers[3] decides the pair 3 and 5.
        for (int b = a; b < kLayerCount; ++b) world_->ignoreLayerCollision(a, b, (ignoredLayers[a] >> b) & 1u);
    }
}

void PhysicsService::addBody(Rigidbody* rb) {
    if (rb->slot_ >= 0) return;
    // Closing holes comes before the slot is taken, so the new index matches the squeezed list.
    // During a walk compact() does nothing and the body simply goes to the end.
    compact();
    rb->slot_ = static_cast<std::int32_t>(bodies_.size());
    bodies_.push_back(rb);
    populated_ = true;
}

void PhysicsService::removeBody(Rigidbody* rb) {
    nullOut(bodies_, rb->slot_);
    dirty_ = true;
}

void PhysicsService::addCollider(Collider* c) {
    if (c->slot_ >= 0) return;
    compact();
    c->slot_ = static_cast<std::int32_t>(colliders_.size());
    colliders_.push_back(c);
    populated_ = true;
}

void PhysicsService::removeCollider(Collider* c) {
    nullOut(colliders_, c->slot_);
    dirty_ = true;
}

// A listener already in the list is not added again, so one removal is enough.
void PhysicsService::addListener(PhysicsStepListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

// Leaves a null like nullOut() does, because a listener may remove itself or another from inside a
// step callback.
void PhysicsService::removeListener(PhysicsStepListener* l) {
    auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it == listeners_.end()) return;
    *it = nullptr;
    dirty_ = true;
}

std::vector<Collider*> PhysicsService::colliders() const {
    std::vector<Collider*> out;
    for (Collider* c : colliders_) {
        if (c && c->inWorld()) out.push_back(c);
    }
    return out;
}

// Does nothing while any walk is in progress, since moving entries would make a loop skip or
// repeat some. walking_ is a count, so nested walks hold it off until the outermost ends.
void PhysicsService::compact() {
    if (walking_ > 0 || !dirty_) return;
    // Order is kept and slots are renumbered: [A, null, C] becomes [A, C] and C's slot goes from 2
    // to 1. Keeping order matters because writeBack() sorts by slot.
    auto squeeze = [](auto& list) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (auto* t = list[r]) {
                t->slot_ = static_cast<std::int32_t>(w);
                list[w++] = t;
            }
        }
        list.resize(w);
    };
    squeeze(bodies_);
    squeeze(colliders_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
    dirty_ = false;
}

// Hangs a collider on a body, or on none when `rb` is null, with its pose given in that body's
// frame. Characters are left out, as they are moved through their own calls.
void PhysicsService::attach(Collider& c, Rigidbody* rb) {
    if (!c.inWorld() || c.asCharacter_) return;
    // Recorded before the world can refuse, so that syncColliders() does not try the same refused
    // attachment again on each look.
    c.parent_ = c.object().parent();
    Vec3 p;
    Quat q;
    framePose(c.object(), rb ? &rb->object() : nullptr, c.center_, c.frameRotation(), p, q);
    PhysicsWorld& w = world();
    const BodyId target = rb ? rb->bodyId() : BodyId{};
    w.attachCollider(c.world_, target, p, q);
    if (w.colliderBody(c.world_) != target) {
        // Refused (a mesh on a dynamic body): it stays where the world kept it.
        const BodyId kept = w.colliderBody(c.world_);
        // With no body kept, the collider stands alone, so its pose is worked out anew in world
        // space; the one above was relative to the refused body.
        if (kept.empty()) {
            c.body_.reset();
            framePose(c.object(), nullptr, c.center_, c.frameRotation(), c.offset_, c.rotation_);
            w.attachCollider(c.world_, {}, c.offset_, c.rotation_);
        }
        return;
    }
    c.body_ = rb ? Ref<Rigidbody>(rb) : Ref<Rigidbody>();
    c.offset_ = p;
    c.rotation_ = q;
    c.syncedVersion_ = c.transform().version();
    // All ones means "not looked at since attaching". It makes refreshHearing() send the stay
    // setting to the world even if it equals the remembered one, as another body may mean other
    // listeners.
    c.hearingVersion_ = ~0ull;
    hearingStale_ = true;
}

// ---- sync ----

void PhysicsService::syncLayer(Collider& c) {
    // Compares the raw value first, so an unchanged layer costs no range check. The second test
    // catches an out-of-range layer already mapped to 0.
    if (c.object().layer == c.layer_) return;
    const int layer = worldLayer(c.object());
    if (layer == c.layer_) return;
    world_->setColliderLayer(c.world_, layer);
    c.layer_ = layer;
}

void PhysicsService::syncLayers() {
    for (Collider* c : colliders_) {
        if (c && c->inWorld()) syncLayer(*c);
    }
}

// Pushes poses set by game code into the world. The version is a cheap first filter; the pose
// comparison then drops changes that left the body in place, such as a new scale.
void PhysicsService::syncBodies() {
    for (Rigidbody* rb : bodies_) {
        if (!rb || !rb->hasBody()) continue;
        Transform& t = rb->transform();
        if (t.version() == rb->syncedVersion_) continue;
        rb->syncedVersion_ = t.version();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (p == rb->syncedPosition_ && q == rb->syncedRotation_) continue;
        if (!finite(p) || !finite(q)) {
            log::warning("physics: refused a non-finite pose for \"" + rb->object().path() +
                         "\"; the body keeps its place");
            // Puts the transform back to the body's pose, so the bad value does not spread to
            // children or come back at the next sync.
            t.setPosition(world_->position(rb->body_));
            t.setRotation(world_->rotation(rb->body_));
        } else if (world_->isKinematic(rb->body_)) {
            // A kinematic body is moved through its own call, while other bodies are placed at the
            // new pose directly.
            world_->moveKinematic(rb->body_, p, q);
        } else {
            world_->setPosition(rb->body_, p);
            world_->setRotation(rb->body_, q);
        }
        // Read back from the transform, not copied from p and q: the refused branch changed it,
        // and a value set through a parent may round differently. The exact comparison above needs
        // what the transform will return.
        rb->syncedPosition_ = t.position();
        rb->syncedRotation_ = t.rotation();
        rb->syncedVersion_ = t.version();
    }
}

void PhysicsService::syncColliders() {
    for (Collider* c : colliders_) {
        if (!c || !c->inWorld()) continue;
        // An object's layer is a plain value, so it is looked at every time; it is the one thing here that is.
        syncLayer(*c);
        // Nothing at or above its object has been set since the last look: it cannot have moved.
        const std::uint64_t version = c->transform().version();
        if (version == c->syncedVersion_) continue;
        c->syncedVersion_ = version;
        if (c->asCharacter_) {
            auto* cc = static_cast<CharacterController*>(c);
            Transform& t = cc->transform();
            // A character follows position alone; its centre is added without rotation or scale.
            // With position (0,1,0) and centre (0,1,0) the world gets (0,2,0), and writeBack()
            // subtracts the same centre.
            const Vec3 p = t.position();
            if (p == cc->synced_) continue;
            if (!finite(p)) {
                log::warning("physics: refused a non-finite position for \"" + cc->object().path() +
                             "\"; the character keeps its place");
                t.setPosition(world_->characterPosition(cc->character_) - cc->center_);
            } else {
                world_->setCharacterPosition(cc->character_, p + cc->center_);
            }
            cc->synced_ = t.position();
            continue;
        }
        // A collider's size depends on the whole chain of scales, so a scaled parent also leads to
        // reshape(), not just a change on the object itself.
        const Vec3 scale = c->transform().lossyScale();
        if (scale != c->scale_) {
            c->reshape();
            continue;
        }
        // Moved under another parent: it may belong to another body now.
        if (c->object().parent() != c->parent_) {
            attach(*c, nearestBody(c->object()));
            continue;
        }
        Rigidbody* rb = c->body_.get();
        Vec3 p;
        Quat q;
        // For a collider on a body this is its offset from the body, so a body that merely moved
        // ends at the equality test below. Without a body it is the world pose.
        framePose(c->object(), rb ? &rb->object() : nullptr, c->center_, c->frameRotation(), p, q);
        if (p == c->offset_ && q == c->rotation_) continue;
        if (!finite(p) || !finite(q)) continue;  // the world refuses it with its own warning
        if (c->object().isStatic && !c->staticMoveNoted_) {
            // Allowed, and followed; but a static object is not expected to move, so it is said once.
            c->staticMoveNoted_ = true;
            log::info("physics: \"" + c->object().path() + "\" is marked static but was moved; its collider follows");
        }
        world_->setColliderPose(c->world_, p, q);
        c->offset_ = p;
        c->rotation_ = q;
    }
}

namespace {

// Tells whether any component of the object may handle stay events. It errs towards yes, since a
// wrong yes costs an unneeded event but a wrong no would lose a hook call.
bool objectHearsStay(const SceneObject& o, bool trigger) {
    for (const auto& c : o.components()) {
        const ClassInfo& info = c->classInfo();
        if (trigger ? info.hasTriggerStay : info.hasCollisionStay) return true;
        // A subclass that reports its base's entry may handle what the base does not.
        if (info.type && typeid(*c) != *info.type) return true;
    }
    return false;
}

}  // namespace

// Only pairs that someone listens to make stay events, so resting piles of props cost nothing.
void PhysicsService::refreshHearing() {
    // The version changes with the set of components, so with no change and no new attachment the
    // whole walk is skipped.
    const std::uint64_t now = detail::componentSetVersion();
    if (!hearingStale_ && now == hearingSeen_) return;
    for (Collider* c : colliders_) {
        if (!c || !c->inWorld() || c->asCharacter_ || c->hearingVersion_ == now) continue;
        const SceneObject& own = c->object();
        const Rigidbody* rb = c->body_.get();
        // The body's object is asked too, because hooks on it also hear its child colliders. It is
        // null when the body sits on the collider's own object, which then is asked once.
        const SceneObject* bodyObject = rb && &rb->object() != &own ? &rb->object() : nullptr;
        c->hearsTriggerStay_ = objectHearsStay(own, true) || (bodyObject && objectHearsStay(*bodyObject, true));
        const bool stay = objectHearsStay(own, false) || (bodyObject && objectHearsStay(*bodyObject, false));
        if (stay != c->hearsStay_ || c->hearingVersion_ == ~0ull) world_->setColliderReportsStay(c->world_, stay);
        c->hearsStay_ = stay;
        c->hearingVersion_ = now;
    }
    hearingSeen_ = now;
    hearingStale_ = false;
}

void PhysicsService::syncForQuery() {
    if (!world_) return;
    ++walking_;
    syncLayers();
    syncBodies();
    --walking_;
}

// Bodies go first, so that a refused body pose is already put back when collider poses are read.
// Closing holes waits until the walk is over.
void PhysicsService::syncAll() {
    if (!world_) return;
    ++walking_;
    syncBodies();
    syncColliders();
    --walking_;
    compact();
}

void PhysicsService::writeBack() {
    // Only bodies awake during the step can have moved; a sleeping one is where its transform says.
    // They are written in the order they came to the service, parents' bodies before their children's.
    moved_.clear();
    for (BodyId id : world_->bodiesMovedByLastStep()) {
        auto* rb = dynamic_cast<Rigidbody*>(componentOfUserValue(world_->userValue(id)));
        // The user value may lead to a Rigidbody that has since got another body, or that left the
        // service; both are skipped.
        if (rb && rb->bodyId() == id && rb->slot_ >= 0) moved_.push_back(rb);
    }
    // Order matters because setting a parent's world pose carries its children along; a child's
    // body written afterwards still ends where the world has it.
    std::sort(moved_.begin(), moved_.end(), [](const Rigidbody* a, const Rigidbody* b) { return a->slot_ < b->slot_; });
    for (Rigidbody* rb : moved_) {
        Transform& t = rb->transform();
        t.setPosition(world_->position(rb->body_));
        t.setRotation(world_->rotation(rb->body_));
        // Marks the written pose as known. Otherwise the next syncBodies() would take the step's
        // own result for a move by game code and push it back into the world.
        rb->syncedPosition_ = t.position();
        rb->syncedRotation_ = t.rotation();
        rb->syncedVersion_ = t.version();
    }
    for (Collider* c : colliders_) {
        if (!c || !c->asCharacter_ || !c->inWorld()) continue;
        auto* cc = static_cast<CharacterController*>(c);
        Transform& t = cc->transform();
        t.setPosition(world_->characterPosition(cc->character_) - cc->center_);
        // Only the position is remembered: the next sync sees a new version, finds the position
        // equal and leaves the character alone.
        cc->synced_ = t.position();
    }
}

// ---- the step ----

void PhysicsService::physicsStep(float dt) {
    if (!world_) return;
    world();  // replaces an emptied world before it steps
    syncAll();
    ++walking_;
    // Walked by index with the size read each round, because a listener may add another and make
    // the vector reallocate. One added here is called in the same round; one removed is null.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (PhysicsStepListener* l = listeners_[i]) l->beforePhysicsStep(dt);
    }
    // Comes after the listeners, as they may have added components or attached colliders whose
    // stay events this step should report.
    if (world_) refreshHearing();
    --walking_;
    if (!world_) return;
    world_->step(dt);
    ++walking_;
    writeBack();
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (PhysicsStepListener* l = listeners_[i]) l->afterPhysicsStep(dt);
    }
    --walking_;
    // A copy: hooks may add, move or remove world objects while it is walked.
    const StepEvents& stepEvents = world_->events();
    events_.triggers.assign(stepEvents.triggers.begin(), stepEvents.triggers.end());
    events_.collisions.assign(stepEvents.collisions.begin(), stepEvents.collisions.end());
    deliver(events_);
    compact();
}

void PhysicsService::sceneLoaded() {
    // Pairs of colliders that went with the old scene would otherwise wait for exits that never match.
    if (!world_) return;
    std::erase_if(triggerPairs_, [&](const TriggerPair& p) {
        return !world_->contains(p.trigger) || !world_->contains(p.other);
    });
}

// ---- delivery ----

namespace {

// One side of a pair as the hooks see it: its collider, the objects that hear about it, its body.
struct Side {
    Ref<Collider> collider;
    ObjRef objects[2];
    int count = 0;
    Ref<Rigidbody> rigidbody;
};

// Returns false when the collider's component is gone. For a collider on a child of a body's
// object both objects are listed, the collider's first; on the body's own object it is listed
// once, so no hook runs twice.
bool resolve(const ColliderRef& r, Side& out) {
    auto* c = dynamic_cast<Collider*>(componentOfUserValue(r.colliderUser));
    if (!c) return false;
    out.collider = Ref<Collider>(c);
    out.objects[0] = c->object().ref();
    out.count = 1;
    if (Component* b = componentOfUserValue(r.bodyUser)) {
        if (&b->object() != &c->object()) out.objects[out.count++] = b->object().ref();
        if (auto* rb = dynamic_cast<Rigidbody*>(b)) out.rigidbody = Ref<Rigidbody>(rb);
    }
    return true;
}

bool live(const Side& s) {
    const Collider* c = s.collider.get();
    return c && c->isActiveAndEnabled() && !c->object().pendingDestroy();
}

// Calls `hook(component, otherCollider)` on every component of the side's
// objects, skipping what hooks destroyed or deactivated meanwhile.
template <class Hook>
void deliverTo(const Side& side, const Side& other, Hook&& hook) {
    for (int i = 0; i < side.count; ++i) {
        SceneObject* o = side.objects[i].get();
        if (!o) continue;
        // One list serves every delivery; a hook that somehow delivers again gets its own.
        static std::vector<Ref<Component>> shared;
        static bool busy = false;
        std::vector<Ref<Component>> own;
        // A nested delivery must not clear the list an outer call is still walking. Hold restores
        // the earlier flag on every way out, including the early return below.
        std::vector<Ref<Component>>& targets = busy ? own : shared;
        struct Hold {
            bool& flag;
            bool was;
            ~Hold() { flag = was; }
        } hold{busy, busy};
        busy = true;
        targets.clear();
        // Taken as refs before the first hook runs: components destroyed meanwhile resolve to
        // null, and ones added meanwhile wait for a later event.
        for (const auto& c : o->components()) targets.push_back(c->ref());
        for (const Ref<Component>& ref : targets) {
            // Looked up again before each call, because the previous hook may have destroyed or
            // deactivated the object. If the other collider is gone, the whole side ends, as there
            // is nothing left to pass.
            SceneObject* now = side.objects[i].get();
            if (!now || !now->activeInHierarchy() || now->pendingDestroy()) break;
            Collider* otherCollider = other.collider.get();
            if (!otherCollider) return;
            if (Component* c = ref.get()) hook(*c, *otherCollider);
        }
    }
}

// Describes the contact from one side, so `other` is the opposite one. An event with impulse
// (0,5,0) and relative velocity (0,-3,0) gives side A (0,5,0) and (0,3,0), and side B (0,-5,0) and
// (0,-3,0); normals are turned for B.
Collision collisionFor(const Side& other, const CollisionEvent& e, bool sideA) {
    Collision c;
    if (Collider* oc = other.collider.get()) c.gameObject = oc->object().ref();
    c.collider = other.collider;
    c.rigidbody = other.rigidbody;
    const float sign = sideA ? 1.f : -1.f;
    c.relativeVelocity = -sign * e.relativeVelocity;
    c.impulse = sign * e.impulse;
    c.contacts = e.contacts;
    if (!sideA) {
        for (ContactPoint& p : c.contacts) p.normal = -p.normal;
    }
    return c;
}

}  // namespace

// Triggers come before collisions, and within triggers enters and exits before stays. Each event
// is resolved and checked just before its hooks, since earlier hooks may have removed its
// colliders.
void PhysicsService::deliver(const StepEvents& events) {
    for (const TriggerEvent& e : events.triggers) {
        Side t, o;
        const bool known = resolve(e.trigger, t) && resolve(e.other, o);
        auto pair = std::find_if(triggerPairs_.begin(), triggerPairs_.end(), [&](const TriggerPair& p) {
            return p.trigger == e.trigger.collider && p.other == e.other.collider;
        });
        if (e.entered) {
            if (!known || !live(t) || !live(o)) continue;
            // Recorded before the hooks run, because they can change the list and leave `pair`
            // dangling. The `true` marks it fresh, so it gets no stay in the step it entered.
            if (pair == triggerPairs_.end()) triggerPairs_.push_back({e.trigger.collider, e.other.collider, true});
            deliverTo(t, o, [](Component& c, Collider& other) { c.onTriggerEnter(other); });
            deliverTo(o, t, [](Component& c, Collider& other) { c.onTriggerEnter(other); });
        } else {
            // A pair that was never reported as entered is not reported as left either.
            if (pair == triggerPairs_.end()) continue;
            triggerPairs_.erase(pair);
            // A collider that was disabled, deactivated or destroyed leaves silently.
            if (!known || !live(t) || !live(o)) continue;
            deliverTo(t, o, [](Component& c, Collider& other) { c.onTriggerExit(other); });
            deliverTo(o, t, [](Component& c, Collider& other) { c.onTriggerExit(other); });
        }
    }
    // Stays for the pairs that were inside already before this step.
    const std::vector<TriggerPair> staying = triggerPairs_;
    const std::uint64_t componentsNow = detail::componentSetVersion();
    auto hears = [&](ColliderId id) {
        auto* c = dynamic_cast<Collider*>(componentOfUserValue(world_->colliderUserValue(id)));
        // Components that came since the last look may handle it.
        return !c || c->hearingVersion_ != componentsNow || c->hearsTriggerStay_;
    };
    for (const TriggerPair& p : staying) {
        // The ids are checked against the world on each round, as a hook for an earlier pair may
        // have taken a collider out.
        if (p.fresh || !world_ || !world_->contains(p.trigger) || !world_->contains(p.other)) continue;
        if (!hears(p.trigger) && !hears(p.other)) continue;
        Side t, o;
        // No event exists for a stay, so the references are built from the user values the world
        // holds for the collider and its body.
        if (!resolve({p.trigger, {}, world_->colliderUserValue(p.trigger),
                      world_->userValue(world_->colliderBody(p.trigger))},
                     t) ||
            !resolve({p.other, {}, world_->colliderUserValue(p.other), world_->userValue(world_->colliderBody(p.other))},
                     o)) {
            continue;
        }
        if (!live(t) || !live(o)) continue;
        deliverTo(t, o, [](Component& c, Collider& other) { c.onTriggerStay(other); });
        deliverTo(o, t, [](Component& c, Collider& other) { c.onTriggerStay(other); });
    }
    // From the next step on, pairs that entered in this one count as staying.
    for (TriggerPair& p : triggerPairs_) p.fresh = false;

    for (const CollisionEvent& e : events.collisions) {
        Side a, b;
        const bool known = resolve(e.a, a) && resolve(e.b, b);
        const auto pairKey = std::make_pair(key(e.a.collider), key(e.b.collider));
        if (e.phase == ContactPhase::Exited) {
            // erase() returns 0 for a pair whose enter was not delivered, for example because a
            // side was disabled then; its exit is dropped too. Otherwise the pair is forgotten
            // even if the hooks below are skipped.
            if (contactPairs_.erase(pairKey) == 0) continue;
            if (!known || !live(a) || !live(b)) continue;
        } else {
            if (!known || !live(a) || !live(b)) continue;
            // A set, so repeated stays add nothing. A pair whose collider was inactive at the
            // enter is recorded at its first delivered stay, and its exit is then reported.
            contactPairs_.insert(pairKey);
        }
        const Collision forA = collisionFor(b, e, true);
        const Collision forB = collisionFor(a, e, false);
        switch (e.phase) {
            case ContactPhase::Entered:
                deliverTo(a, b, [&](Component& c, Collider&) { c.onCollisionEnter(forA); });
                deliverTo(b, a, [&](Component& c, Collider&) { c.onCollisionEnter(forB); });
                break;
            case ContactPhase::Stay:
                deliverTo(a, b, [&](Component& c, Collider&) { c.onCollisionStay(forA); });
                deliverTo(b, a, [&](Component& c, Collider&) { c.onCollisionStay(forB); });
                break;
            case ContactPhase::Exited:
                deliverTo(a, b, [&](Component& c, Collider&) { c.onCollisionExit(forA); });
                deliverTo(b, a, [&](Component& c, Collider&) { c.onCollisionExit(forB); });
                break;
        }
    }
}

// ---- the public face ----

void installPhysics() { PhysicsService::get(); }

PhysicsWorld& physicsWorld() { return PhysicsService::get().world(); }

std::uint64_t physicsWorldSerial() {
    PhysicsService& s = PhysicsService::get();
    // Asks for the world first, so a replacement that is due happens before the number is read.
    s.world();
    return s.serial();
}

std::vector<Collider*> activeColliders() { return PhysicsService::get().colliders(); }

void addPhysicsStepListener(PhysicsStepListener* listener) { PhysicsService::get().addListener(listener); }
void removePhysicsStepListener(PhysicsStepListener* listener) { PhysicsService::get().removeListener(listener); }

}  // namespace eng
