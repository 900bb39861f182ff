// Small steps on optional scene references: a reference the scene left empty
// means the step is skipped.
#pragma once

#include "platform/core/log.h"
#include "platform/ui/scene_refs.h"

#include <string>
#include <string_view>

namespace mission {

using eng::setActive;
using eng::setText;

// The component T on a scene object that a field names as carrying one. The field left empty skips the step; an
// object without the component is a fault of the scene, told as an error naming the owner and the field.
template <class T>
T* required(const eng::ObjRef& o, std::string_view owner, std::string_view field, std::string_view what) {
    if (!o) return nullptr;
    T* c = o->getComponent<T>();
    if (!c) {
        eng::log::error(std::string(owner) + "." + std::string(field) + ": \"" + o->path() + "\" has no " +
                        std::string(what));
    }
    return c;
}

}  // namespace mission
