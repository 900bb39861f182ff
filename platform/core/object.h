// The object model: scene objects with transforms, hierarchy and components,
// and the component base class with its lifecycle hooks.
#pragma once

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class ClassInfo;
class Collider;
class SceneObject;
struct Collision;
struct SceneDef;
// Position, rotation and scale of a scene object relative to its parent. The
// world values are cached and worked out again only after this transform or
// one above it changed.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    // World-space values, computed through the parents.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(fromEuler(degrees)); }
    Vec3 lossyScale() const;
    Mat4 localToWorld() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    // Moves by a world-space offset.
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Rotates by Euler degrees about the object's own axes.
    void rotate(Vec3 degrees) { setLocalRotation(localRotation_ * fromEuler(degrees)); }
    // Turns the forward axis towards a world point.
    void lookAt(Vec3 target, Vec3 up = kUp);
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

    SceneObject& object() const { return owner_; }
    SceneObject* parent() const;

    // Changes whenever the world pose may have changed: a local value of this
    // transform or of one above it was set, or the object changed parents.
    // Compare it with a kept value to skip work for what did not move.
    std::uint64_t version() const { return version_; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class SceneBuilder;
    // Marks this transform and every one below it as moved.
    void moved();
    static void markSubtree(SceneObject& o, std::uint64_t version);
    void refresh() const;

    SceneObject& owner_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    std::uint64_t version_ = 0;
    // World values, valid while `cached_` holds.
    mutable Mat4 world_{1.f};
    mutable Mat4 inverse_{1.f};
    mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable Vec3 worldPosition_{0.f};
    mutable Vec3 worldScale_{1.f};
    mutable bool cached_ = false;
    mutable bool inverseCached_ = false;
};

namespace detail {
// Grows whenever a component joins or leaves an object, so that what is kept
// about the components an object has can tell it is out of date.
std::uint64_t& componentSetVersion();
// How far apart two components of `size` bytes lie when made one after another.
std::size_t componentStride(std::size_t size);
}  // namespace detail

// An object of a scene: named, tagged, on a layer, active or not, with a
// transform, ordered children and components. Owned by the engine; game code
// keeps ObjRef handles, never owning pointers.
class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool isStatic = false;
    Transform transform{*this};

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activates or deactivates; hooks run at once (created, enabled, disabled).
    void setActive(bool on);
    bool compareTag(std::string_view t) const { return tag == t; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Child by index; nullptr with an error line when out of range.
    SceneObject* child(int index) const;
    int siblingIndex() const;
    // Re-parents (nullptr: a root of its scene); keeps the world pose unless told otherwise.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    // Descendant by a path of names separated by '/'; nullptr when missing.
    SceneObject* find(std::string_view path) const;
    // Path of names from the root, for messages.
    std::string path() const;
    bool isDescendantOf(const SceneObject* ancestor) const;

    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    // Component by registered type name (or a base's name); nullptr when missing.
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component of a registered type; its hooks run as if loaded.
    template <class T> T* addComponent();
    Component* addComponent(const ClassInfo& info);

    ObjRef ref() { return ObjRef(this); }
    SlotId id() const { return id_; }
    // The scene this object belongs to (0 for objects that survive scene loads).
    int sceneId() const { return sceneId_; }
    bool pendingDestroy() const { return pendingDestroy_; }

private:
    friend class Engine;
    friend class Component;
    friend class SceneBuilder;
    SceneObject();

    void updateHierarchyActive(bool parentActive);

    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;
    bool attached_ = false;  // part of a live scene (staged objects are not)
    int sceneId_ = 0;
    SceneObject* parent_ = nullptr;
    size_t rootSlot_ = static_cast<size_t>(-1);  // place in the engine's roots list, while a root
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    SlotId id_{};
};

// A behaviour attached to a scene object. Hooks have empty defaults; the
// engine calls them at the fixed moments of the frame.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Components come from size-class slabs, apart from the objects that own them, so
    // that the per-frame walks over them stay in cache.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    SceneObject& object() const { return *object_; }
    Transform& transform() const { return object_->transform; }
    const std::string& name() const { return object_->name; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

    virtual const ClassInfo& classInfo() const = 0;
    // Registered type name.
    const std::string& typeName() const;

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(const Collision& c) {}
    virtual void onCollisionStay(const Collision& c) {}
    virtual void onCollisionExit(const Collision& c) {}
    virtual void onApplicationPause(bool paused) {}

    // Delayed calls of this component's own registered operations, on the
    // scaled game clock. An unregistered name is an error line naming the
    // component and the name.
    // Code names the method itself (`invoke(&Door::Open, 2.f)`), so a misspelt
    // name does not compile; string names are for scene data and the runner.
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;
    bool isInvoking() const;
    // The same by method (defined in registry.h).
    template <class T>
    void invoke(void (T::*method)(), float delaySeconds);
    template <class T>
    void invokeRepeating(void (T::*method)(), float delaySeconds, float repeatSeconds);
    template <class T>
    void cancelInvoke(void (T::*method)());
    template <class T>
    bool isInvoking(void (T::*method)()) const;

    // Timed routines owned by this component. A routine runs at once up to its
    // first wait; it stops when stopped, when the object is deactivated or
    // when the component is destroyed.
    RoutineHandle startRoutine(Routine routine, std::string_view name = {});
    void stopRoutine(RoutineHandle h);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();

    Ref<Component> ref() { return Ref<Component>(this); }
    SlotId id() const { return id_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class Engine;
    friend class SceneObject;
    friend class SceneBuilder;

    // Kept small: the per-frame loops walk components side by side, so every byte here is paid for by every
    // component's update.
    SceneObject* object_ = nullptr;
    SlotId id_{};
    // Where the engine's per-frame hook lists hold this component (-1: not there).
    std::int32_t updateSlot_ = -1;
    std::int32_t fixedSlot_ = -1;
    std::int32_t lateSlot_ = -1;
    std::uint16_t hookLists_ = 0;  // the engine's number for the lists of its type while it is in them, else 0
    bool enabled_ : 1 = true;
    bool awoken_ : 1 = false;
    bool started_ : 1 = false;
    bool enabledCalled_ : 1 = false;  // onEnable ran and onDisable has not
    bool destroyed_ : 1 = false;
    bool destroyQueued_ : 1 = false;  // in the engine's list of components to destroy at the end of the frame
};

// ---- templates ----

template <class T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        id_ = p->id();
    } else {
        id_ = p->id();
    }
}

template <class T>
T* Ref<T>::get() const {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return static_cast<SceneObject*>(detail::objectSlots().get(id_));
    } else {
        return static_cast<T*>(static_cast<Component*>(detail::componentSlots().get(id_)));
    }
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* c : children_) {
        if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (SceneObject* c : children_) {
        for (T* t : c->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* SceneObject::addComponent() {
    return static_cast<T*>(addComponent(T::staticClass()));
}

}  // namespace eng
