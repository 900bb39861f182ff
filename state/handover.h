// The statics that carry the menu's choices into the gameplay scenes. They
// live for the whole run, survive scene loads and are never saved.
#pragma once

#include "platform/core/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace handover {

inline int LevelIndex = 0;
inline std::string Modename = "CityMode";
inline std::string weathername = "sunny";
inline int CheckTruck = 0;
inline int steeringIndex = 0;
inline int charactersindex = 0;

// Back to the values the app starts with (tests use it).
void resetAll();

// By name, for the runner: "LevelIndex", "Modename", "weathername", "CheckTruck",
// "steeringIndex", "charactersindex". False for an unknown name or a value of the wrong kind.
bool set(std::string_view name, const eng::Value& v);
bool get(std::string_view name, eng::Value& out);
std::vector<std::string> names();

}  // namespace handover
