/*
 * Runs the scene tree: cached world poses, parent links, active state, and the components with
 * their hooks and memory. A changed local value marks the whole subtree as stale, and the next
 * read works the pose out again from the parents down. Activation also flows from parent to child,
 * calling awake once and then pairing onEnable with onDisable through flags on each component.
 * Hooks can call back into this code at once, so flags are set before a hook runs and state is
 * tested again after it. Timing, routines and the per-frame lists are left to the engine, which is
 * told of each change.
 */
#include "platform/core/object.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace eng {

namespace detail {

SlotId SlotTable::add(void* p) {
    const SlotId id = ids.alloc();
    // One new entry is enough as long as alloc hands out either a used index or the next one after
    // the last.
    if (id.index >= ptrs.size()) ptrs.push_back(nullptr);
    ptrs[id.index] = p;
    return id;
}

void SlotTable::remove(SlotId id) {
    // An id that free refuses leaves the entry alone, as the index may belong to something else by
    // now.
    if (ids.free(id)) ptrs[id.index] = nullptr;
}

void emptyHandleDereferenced(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. When it fails,
    // the raw type name goes into the message.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    const std::string text = std::string("an empty handle to ") + (status == 0 && name ? name.get() : type.name()) +
                             " was dereferenced (its target is gone or was never set)";
    log::error(text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

SlotTable& objectSlots() {
    static SlotTable t;
    return t;
}

SlotTable& componentSlots() {
    static SlotTable t;
    return t;
}

}  // namespace detail

// ---- Transform ----

SceneObject* Transform::parent() const { return owner_.parent(); }

namespace {
// One counter serves all transforms, so a version given out by a move differs from those given out
// before it.
std::uint64_t g_transformVersion = 0;
}  // namespace

void Transform::moved() { markSubtree(owner_, ++g_transformVersion); }

// Walks the whole subtree even where the caches are already stale, because readers compare
// version_ and have to see a new number for every move.
void Transform::markSubtree(SceneObject& o, std::uint64_t version) {
    Transform& t = o.transform;
    t.version_ = version;
    t.cached_ = false;
    t.inverseCached_ = false;
    for (SceneObject* c : o.children()) markSubtree(*c, version);
}

// A value set again unchanged moves nothing: what looks at the version (physics, culling, layout) then skips
// the things scripts keep setting every frame to where they already are.
void Transform::setLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    moved();
}

void Transform::setLocalRotation(Quat q) {
    if (q == localRotation_) return;
    localRotation_ = q;
    moved();
}

void Transform::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    moved();
}

// The same sums, in the same order, as working each value out through the
// parents every time, so a cached value equals a fresh one to the bit.
void Transform::refresh() const {
    // A filled cache means that nothing above has moved since, as markSubtree would have cleared
    // it. The climb through the parents therefore stops at the first cached one.
    if (cached_) return;
    const Mat4 m =
        glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.f), localScale_);
    if (SceneObject* p = owner_.parent()) {
        const Transform& pt = p->transform;
        pt.refresh();
        world_ = pt.world_ * m;
        // With a parent at x = 10 and scale 2, a local x of 1 gives 10 + 2 * 1 = 12.
        worldPosition_ = Vec3(pt.world_ * Vec4(localPosition_, 1.f));
        worldRotation_ = pt.worldRotation_ * localRotation_;
        // Multiplied axis by axis, so the skew that a rotated child gets under an unevenly scaled
        // parent shows in world_ but not here.
        worldScale_ = pt.worldScale_ * localScale_;
    } else {
        world_ = m;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    cached_ = true;
}

Mat4 Transform::localToWorld() const {
    refresh();
    return world_;
}

Vec3 Transform::position() const {
    refresh();
    return worldPosition_;
}

void Transform::setPosition(Vec3 world) {
    if (SceneObject* p = owner_.parent()) {
        // The reverse of the sum in refresh: under a parent at x = 10 with scale 2, world x = 12
        // is stored as local x = 1.
        setLocalPosition(p->transform.inverseTransformPoint(world));
    } else {
        setLocalPosition(world);
    }
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

void Transform::setRotation(Quat world) {
    if (SceneObject* p = owner_.parent()) {
        // World is parent * local, so local is inverse(parent) * world, in that order. Normalizing
        // keeps rounding errors from building up over repeated calls.
        setLocalRotation(glm::normalize(glm::inverse(p->transform.rotation()) * world));
    } else {
        setLocalRotation(glm::normalize(world));
    }
}

Vec3 Transform::lossyScale() const {
    refresh();
    return worldScale_;
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction to normalize, so the rotation stays
    // as it is.
    if (glm::length(dir) < 1e-6f) return;
    setRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

Vec3 Transform::transformPoint(Vec3 local) const {
    refresh();
    return Vec3(world_ * Vec4(local, 1.f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    refresh();
    // The inverse is worked out only when asked for, and from world_, so refresh has to come
    // first. markSubtree clears both flags together.
    if (!inverseCached_) {
        inverse_ = glm::inverse(world_);
        inverseCached_ = true;
    }
    return Vec3(inverse_ * Vec4(world, 1.f));
}

namespace detail {
std::uint64_t& componentSetVersion() {
    static std::uint64_t v = 0;
    return v;
}
}  // namespace detail

// ---- SceneObject ----

SceneObject::SceneObject() { id_ = detail::objectSlots().add(this); }

SceneObject::~SceneObject() { detail::objectSlots().remove(id_); }

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // A staged object only records the flag; its hooks wait until it is part of a live scene.
    if (!attached_) return;
    updateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Brings this object and its subtree in line with the parent's state. The object's own components
// go first, in the order they were added, then the children.
void SceneObject::updateHierarchyActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // With no change here the children are already right, so the walk ends. A child under an
    // inactive parent, for example, gets no hooks from its own setActive.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine& e = engine();
    if (now) {
        e.objectActivated(*this);
        // Hooks may add components; walk by index.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            // awake runs once in a component's life, and here even for a disabled one; only
            // onEnable depends on enabled_.
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
                // awake may have deactivated this object. The nested call has then already
                // disabled the components and visited the children, so going on would enable them
                // again.
                if (!activeInHierarchy_) return;
            }
            if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_) {
                // Set before the hook, so that a setEnabled or setActive call made inside onEnable
                // finds the component enabled and can pair it with onDisable.
                c->enabledCalled_ = true;
                e.componentEnabled(*c);
                c->onEnable();
                if (!activeInHierarchy_) return;
            }
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            // Outside the test below, so routines of a disabled component stop as well.
            e.stopRoutines(*c, {}, true);
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                e.componentDisabled(*c);
                c->onDisable();
            }
        }
    }
    // A copy, because hooks of the children can add, remove or move children of this object. The
    // parent test in the loop skips those that have moved away.
    const std::vector<SceneObject*> kids = children_;
    for (SceneObject* ch : kids) {
        if (ch->parent_ == this) ch->updateHierarchyActive(activeInHierarchy_);
    }
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) {
        log::error("child index " + std::to_string(index) + " out of range on \"" + path() + "\" (" +
                   std::to_string(children_.size()) + " children)");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    // Besides the no-change case, this refuses links that would make a loop, which would leave
    // path() and the pose code climbing for ever.
    if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(this))) return;
    // Read before the links change, since these values are worked out through the old parent.
    const Vec3 pos = transform.position();
    const Quat rot = transform.rotation();
    const Vec3 scl = transform.lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (attached_) {
        engine().detachRoot(this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        sceneId_ = parent_->sceneId_;
    } else if (attached_) {
        engine().attachRoot(this);
    }
    if (keepWorldPose) {
        transform.setPosition(pos);
        transform.setRotation(rot);
        // World scale 4 under a parent of scale 2 becomes local scale 2. On an axis where the
        // parent's scale is 0 the world value is stored undivided.
        const Vec3 ps = parent_ ? parent_->transform.lossyScale() : Vec3(1.f);
        transform.setLocalScale(Vec3(ps.x != 0 ? scl.x / ps.x : scl.x, ps.y != 0 ? scl.y / ps.y : scl.y,
                                     ps.z != 0 ? scl.z / ps.z : scl.z));
    }
    // The setters skip equal values, and without keepWorldPose they are not called at all, yet the
    // cached world pose still comes from the old parent.
    transform.moved();
    if (attached_) updateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Each step takes the first child of that name and does not go back: with two children "a", of
// which only the second holds "b", "a/b" gives nullptr. Empty parts are skipped, and an empty path
// gives the object itself.
SceneObject* SceneObject::find(std::string_view p) const {
    const SceneObject* cur = this;
    while (!p.empty()) {
        const size_t slash = p.find('/');
        const std::string_view part = p.substr(0, slash);
        p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (SceneObject* ch : cur->children_) {
            if (ch->name == part && !ch->pendingDestroy_) {
                next = ch;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
    if (!parent_) return name;
    return parent_->path() + "/" + name;
}

// An object does not count as its own descendant, which is why setParent tests for that
// separately.
bool SceneObject::isDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

Component* SceneObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (!c->destroyed_ && c->classInfo().isA(typeName)) return c.get();
    }
    return nullptr;
}

Component* SceneObject::addComponent(const ClassInfo& info) {
    if (!info.create) {
        log::error("cannot add component " + info.name + " to \"" + path() + "\": the type is abstract");
        return nullptr;
    }
    std::unique_ptr<Component> c = info.create();
    Component* raw = c.get();
    // The owner and id are in place before the engine or a hook sees the component, as both may
    // use object() or ref().
    raw->object_ = this;
    raw->id_ = detail::componentSlots().add(raw);
    ++detail::componentSetVersion();
    components_.push_back(std::move(c));
    if (attached_) {
        engine().componentAdded(*raw);
        if (activeInHierarchy_) {
            raw->awoken_ = true;
            raw->awake();
            // Tested afresh because awake may have disabled or destroyed the component,
            // deactivated the object, or already caused onEnable to run.
            if (raw->enabled_ && activeInHierarchy_ && !raw->enabledCalled_ && !raw->destroyed_) {
                raw->enabledCalled_ = true;
                engine().componentEnabled(*raw);
                raw->onEnable();
            }
        }
    }
    return raw;
}

// ---- Component ----

namespace {

// Free lists of 16-byte size classes, each filled from 64 KiB chunks of its own that live for the whole run, so that
// components of one type lie side by side in the order they were made, as the per-frame hook loops visit them, and
// a component of a line's size takes one line. The engine is single-threaded; components are made and destroyed on
// the main thread only.
struct Slabs {
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kMaxPooled = 1024;
    static constexpr std::size_t kChunk = 64 * 1024;
    static constexpr std::align_val_t kLine{64};
    static constexpr std::size_t kClasses = kMaxPooled / kGrain + 1;
    struct SizeClass {
        std::vector<void*> freeList;
        unsigned char* cursor = nullptr;
        std::size_t left = 0;
    };
    SizeClass classes[kClasses];
    std::vector<void*> chunks;

    void* take(std::size_t size) {
        // Rounds up to whole grains: 40 bytes give class 3, blocks of 48. A 64 KiB chunk holds
        // 1365 of these, with 16 bytes left over.
        const std::size_t cls = (size + kGrain - 1) / kGrain;
        SizeClass& sc = classes[cls];
        if (!sc.freeList.empty()) {
            void* p = sc.freeList.back();
            sc.freeList.pop_back();
            return p;
        }
        const std::size_t bytes = cls * kGrain;
        // The tail of the old chunk, always shorter than one block, is given up.
        if (sc.left < bytes) {
            sc.cursor = static_cast<unsigned char*>(::operator new(kChunk, kLine));
            chunks.push_back(sc.cursor);
            sc.left = kChunk;
        }
        void* p = sc.cursor;
        sc.cursor += bytes;
        sc.left -= bytes;
        return p;
    }
    // The size has to be the one passed to take, or the block would join the list of another
    // class.
    void give(void* p, std::size_t size) { classes[(size + kGrain - 1) / kGrain].freeList.push_back(p); }
};

Slabs& slabs() {
    static Slabs* s = new Slabs();  // never freed: components may outlive static destruction order
    return *s;
}

#ifdef BUSGAME_SANITIZED
constexpr bool kPool = false;  // plain allocations keep use-after-free detection
#else
constexpr bool kPool = true;
#endif

}  // namespace

// Uses the same rounding as Slabs::take, so 40 gives 48; the two have to change together.
std::size_t detail::componentStride(std::size_t size) {
    return (size + Slabs::kGrain - 1) / Slabs::kGrain * Slabs::kGrain;
}

void* Component::operator new(std::size_t size) {
    if (!kPool || size > Slabs::kMaxPooled) return ::operator new(size);
    return slabs().take(size);
}

// Through the virtual destructor, size is that of the actual derived type, even when deleting by a
// Component pointer. The test below has to match the one in operator new, so that memory returns
// to where it came from.
void Component::operator delete(void* p, std::size_t size) {
    if (!p) return;
    if (!kPool || size > Slabs::kMaxPooled) {
        ::operator delete(p);
        return;
    }
    slabs().give(p, size);
}

Component::~Component() {
    detail::componentSlots().remove(id_);
    ++detail::componentSetVersion();
}

const std::string& Component::typeName() const { return classInfo().name; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is kept in any case. When the object becomes active later, updateHierarchyActive
    // reads it and runs onEnable then.
    if (!object_ || !object_->attached_ || !object_->activeInHierarchy_ || destroyed_) return;
    Engine& e = engine();
    if (on && !enabledCalled_) {
        // Reached when a hook of another component enables this one before the activation walk
        // gets to it. The walk then finds both flags set and does not repeat the hooks.
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        enabledCalled_ = true;
        e.componentEnabled(*this);
        onEnable();
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        e.componentDisabled(*this);
        onDisable();
    }
}

void Component::invoke(std::string_view method, float delaySeconds) {
    const OperationInfo* op = classInfo().operation(method);
    if (!op) {
        log::error("delayed call: " + typeName() + " has no operation \"" + std::string(method) + "\"");
        return;
    }
    engine().scheduleCall(*this, *op, delaySeconds, -1.f);
}

void Component::invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    const OperationInfo* op = classInfo().operation(method);
    if (!op) {
        log::error("delayed call: " + typeName() + " has no operation \"" + std::string(method) + "\"");
        return;
    }
    // A repeat time of zero or less becomes 0.0001 seconds, which keeps it apart from the -1 that
    // invoke passes for a single call.
    engine().scheduleCall(*this, *op, delaySeconds, repeatSeconds > 0.f ? repeatSeconds : 1e-4f);
}

void Component::cancelInvoke(std::string_view method) { engine().cancelCalls(*this, method); }
// An empty name stands for all calls of this component, so cancelInvoke("") does the same as this.
void Component::cancelInvoke() { engine().cancelCalls(*this, {}); }
bool Component::isInvoking(std::string_view method) const { return engine().hasCalls(*this, method); }
bool Component::isInvoking() const { return engine().hasCalls(*this, {}); }

RoutineHandle Component::startRoutine(Routine routine, std::string_view name) {
    return engine().startRoutine(*this, std::move(routine), name);
}
void Component::stopRoutine(RoutineHandle h) { engine().stopRoutine(h); }
void Component::stopRoutine(std::string_view name) { engine().stopRoutines(*this, name, false); }
// The last argument sets this apart from stopping by name, so stopRoutine with an empty name is a
// different request.
void Component::stopAllRoutines() { engine().stopRoutines(*this, {}, true); }

}  // namespace eng
