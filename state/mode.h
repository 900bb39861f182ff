// The game's modes. The saved and hand-over form is the mode's name
// ("CityMode", ...); code works with the enum, parsed from the name once.
#pragma once

#include <string_view>

enum class Mode { City, Offroad, Parking, LotParking, BusVsCops, Unknown };

namespace modes {

// One row per mode: its name, the store key of its unlocked level (empty
// when it has none) and the prefix of its analytics event texts (empty when
// it reports none).
struct ModeInfo {
    Mode mode;
    std::string_view name;
    std::string_view levelKey;
    std::string_view analyticsName;
};

// Unknown for a name that is not a mode's.
Mode parse(std::string_view name);
const ModeInfo& info(Mode mode);
std::string_view name(Mode mode);

// The mode of the hand-over static `Modename`, parsed again only when the
// name changes.
Mode current();

}  // namespace modes
