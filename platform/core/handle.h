// Handles: small values (slot index and generation) that read as empty once
// their target is destroyed, never as a dangling pointer.
#pragma once

#include "platform/core/id_pool.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace eng {

class SceneObject;
class Component;

namespace detail {

// A table of live pointers; a freed slot's old ids go stale.
struct SlotTable {
    IdPool ids;
    std::vector<void*> ptrs;

    SlotId add(void* p);
    void remove(SlotId id);
    void* get(SlotId id) const { return ids.live(id) ? ptrs[id.index] : nullptr; }
};

SlotTable& objectSlots();
SlotTable& componentSlots();

// Stops the program with the handle's type named: an empty handle was dereferenced (debug builds only).
[[noreturn]] void emptyHandleDereferenced(const std::type_info& type);

}  // namespace detail

// A reference to a scene object or a component of type T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined in object.h, where the types are complete

    T* get() const;
    explicit operator bool() const { return get() != nullptr; }
    // In a debug build, dereferencing an empty handle stops the program with the type's name.
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { id_ = {}; }
    SlotId id() const { return id_; }

private:
    T* checked() const {
        T* p = get();
#ifndef NDEBUG
        if (!p) detail::emptyHandleDereferenced(typeid(T));
#endif
        return p;
    }
    SlotId id_{};
};

using ObjRef = Ref<SceneObject>;

}  // namespace eng
