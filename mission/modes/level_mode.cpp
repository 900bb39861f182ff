/*
 * Picks the rule object for the current mode and supplies the behaviour that modes share:
 * respawning at the last checkpoint and building analytics texts. The texts take their prefix from
 * the mode table through the virtual mode(), so a mode class does not build its own.
 */
#include "mission/modes/level_mode.h"

#include "mission/game_manager.h"

#include "mission/modes/city_mode.h"
#include "mission/modes/offroad_mode.h"
#include "mission/modes/parking_mode.h"

namespace {

// Stands in for a mode without a class, so callers of current() get a usable object and need no
// null check.
class NoMode final : public LevelMode {
public:
    Mode mode() const override { return Mode::Unknown; }
};

std::string eventText(Mode mode, std::string_view suffix, int level) {
    const std::string_view prefix = modes::info(mode).analyticsName;
    // No prefix means the mode does not report; returning here avoids a text made of only a suffix
    // and a number.
    if (prefix.empty()) return {};
    return std::string(prefix) + std::string(suffix) + std::to_string(level);
}

}  // namespace

// Passes null when no checkpoint is recorded, leaving that case to placePlayerAt.
void LevelMode::respawn(GameManager& gm) { gm.placePlayerAt(gm.LastCheckPoint ? &gm.LastCheckPoint : nullptr); }

// The objects are made on the first call and shared from then on, so anything stored in a mode
// class would carry over between levels.
LevelMode& LevelMode::current() {
    static CityMode city;
    static OffroadMode offroad;
    static ParkingMode parking;
    static NoMode none;
    switch (modes::current()) {
        case Mode::City: return city;
        case Mode::Offroad: return offroad;
        case Mode::Parking: return parking;
        default: return none;
    }
}

std::string LevelMode::completeEvent(int level) const { return eventText(mode(), "", level); }
std::string LevelMode::pauseEvent(int level) const { return eventText(mode(), "Pause", level); }
std::string LevelMode::failEvent(int level) const { return eventText(mode(), "_Fail", level); }
