/*
 * Maps mode names, enum values and level keys to one another by searching one small constant
 * table. current adds a cache over the hand-over name, so repeated calls cost a string comparison
 * rather than a search.
 */
#include "state/mode.h"

#include "state/handover.h"
#include "state/keys.h"

#include <array>
#include <string>

namespace modes {

namespace {

// The Unknown row has to stay last, because info falls back to the final row.
constexpr std::array<ModeInfo, 6> kModes{{
    {Mode::City, "CityMode", keys::kCityLevel, "CityMode"},
    {Mode::Offroad, "OffroadMode", keys::kOffroadLevel, "OffroadMode"},
    {Mode::Parking, "ParkingMode", keys::kParkingLevel, ""},
    {Mode::LotParking, "LotParkingMode", "", ""},
    {Mode::BusVsCops, "BusVsCops", "", ""},
    {Mode::Unknown, "", "", ""},
}};

}  // namespace

Mode parse(std::string_view n) {
    for (const ModeInfo& m : kModes) {
        if (m.mode != Mode::Unknown && m.name == n) return m.mode;
    }
    return Mode::Unknown;
}

const ModeInfo& info(Mode mode) {
    for (const ModeInfo& m : kModes) {
        if (m.mode == mode) return m;
    }
    return kModes.back();
}

std::string_view name(Mode mode) { return info(mode).name; }

Mode current() {
    // parsedName starts empty, so a first call with a non-empty name parses it a second time. With
    // an empty name the initial result, Unknown, already holds.
    static std::string parsedName;
    static Mode parsed = parse(handover::Modename);
    if (parsedName != handover::Modename) {
        parsedName = handover::Modename;
        parsed = parse(parsedName);
    }
    return parsed;
}

}  // namespace modes
