/*
 * Resolves a component name, a field name and an index to a scene object at run time, so a wrong
 * name shows up as a log line and nullptr, not as a compile error. busPath builds on listEntry and
 * then asks the entry for its PathContainer. The step that fails writes the line, so callers only
 * have to test the result.
 */
#include "mission/bus_paths.h"

#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/ui/path_follower.h"
#include "platform/core/registry.h"

#include <string>

namespace passengers {

eng::SceneObject* listEntry(const eng::SceneObject& o, std::string_view component, std::string_view field,
                            int index) {
    eng::Component* c = o.getComponent(component);
    if (!c) {
        eng::log::warning("\"" + o.path() + "\" has no " + std::string(component));
        return nullptr;
    }
    const eng::FieldInfo* f = c->classInfo().field(field);
    if (!f || !f->object) {
        eng::log::error(c->typeName() + " has no list of references named " + std::string(field));
        return nullptr;
    }
    const eng::Value list = f->get(c);
    const size_t size = list.isList() ? list.asList().size() : 0;
    // The sign is tested first because -1 cast to size_t would become a huge number. A list of 3
    // accepts 0 to 2; a value that is not a list counts as size 0 and refuses every index.
    if (index < 0 || static_cast<size_t>(index) >= size) {
        eng::logBadIndex(std::string(component) + "." + std::string(field), index, size);
        return nullptr;
    }
    eng::SceneObject* entry = f->object(c, index);
    if (!entry) {
        eng::log::warning("entry " + std::to_string(index) + " of " + std::string(component) + "." +
                          std::string(field) + " on \"" + o.path() + "\" is empty");
    }
    return entry;
}

eng::PathContainer* busPath(const eng::SceneObject& bus, int number) {
    eng::SceneObject* entry = listEntry(bus, "CollisionScript", "Paths", number);
    if (!entry) return nullptr;
    auto* path = entry->getComponent<eng::PathContainer>();
    if (!path) eng::log::warning("\"" + entry->path() + "\" is in CollisionScript.Paths but has no PathContainer");
    return path;
}

}  // namespace passengers
