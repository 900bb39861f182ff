/*
 * Composes saved-game keys by appending a decimal index to a prefix, and finds a mode's level key
 * by exact, case-sensitive comparison of its name.
 */
#include "state/keys.h"

namespace keys {

std::string key(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index); }

std::string unlockedLevel(int level) { return "UnlockedLevels/Level" + std::to_string(level); }

std::string_view levelKeyOf(std::string_view modeName) {
    if (modeName == "CityMode") return kCityLevel;
    if (modeName == "OffroadMode") return kOffroadLevel;
    if (modeName == "ParkingMode") return kParkingLevel;
    return {};
}

}  // namespace keys
