// The passengers' walking paths on the player's bus. They are read through the
// registry, by the names of the bus's trigger component ("CollisionScript")
// and its list of paths ("Paths"), so that the passengers need nothing else of
// that component.
#pragma once

#include <string_view>

namespace eng {
class PathContainer;
class SceneObject;
}  // namespace eng

namespace passengers {

// The object of entry `index` of a registered list field of the named
// component on `o`; nullptr, with a line saying what is missing, otherwise.
eng::SceneObject* listEntry(const eng::SceneObject& o, std::string_view component, std::string_view field,
                            int index);

// The path that passenger number `number` walks: entry `number` of the bus's
// CollisionScript.Paths; nullptr, with a line saying what is missing, otherwise.
eng::PathContainer* busPath(const eng::SceneObject& bus, int number);

}  // namespace passengers
