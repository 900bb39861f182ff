/*
 * Sets up a parking level and can return it to its starting state. start remembers the level
 * object once it is active; respawn restores from that, so start must have run first. Both place
 * the bus from the ParkingPos list and refresh the hit counter's display.
 */
#include "mission/modes/parking_mode.h"

#include "mission/game_manager.h"
#include "mission/scene_helpers.h"
#include "mission/vehicle_calls.h"
#include "platform/core/list.h"
#include "state/handover.h"

using mission::setActive;

namespace {

constexpr float kCameraDistance = 8.f;  // m behind the bus
constexpr float kCameraHeight = 3.5f;   // m above it

}  // namespace

void ParkingMode::start(GameManager& gm, int level) {
    setActive(gm.ParkingEnv, true);
    setActive(gm.CityEnv, false);
    gm.placePlayerAt(eng::at(gm.ParkingPos, level, "ParkingPos"));
    if (const eng::ObjRef* l = eng::at(gm.LevelsParking, level, "LevelsParking")) {
        setActive(*l, true);
        // The list entry can exist and still hold no object, so the reference is checked again
        // before it is dereferenced.
        if (*l) gm.rememberLevelStart(**l);
    }
    setActive(gm.Player, true);
    setActive(gm.PlayerCamera, true);
    // Close behind the bus; the level's view from above (the camera key) shows the bay and the barriers.
    if (gm.PlayerCamera) vehicle::setChaseCamera(*gm.PlayerCamera, kCameraDistance, kCameraHeight);
    setActive(gm.Civillians, false);
    setActive(gm.Traffic, false);
    // Parking is driven with manual gears, so the gear control is shown right after.
    vehicle::setAutomaticGear(false);
    setActive(gm.Gear, true);
    setActive(gm.HitConterImage, true);
    gm.Updatehitcounter();
}

// Replaces the checkpoint respawn of the base class: parking goes back to the bay's start
// position, found by the level index of the hand-over because no level is passed in.
void ParkingMode::respawn(GameManager& gm) {
    setActive(gm.ParkingEnv, true);
    gm.restoreLevelStart();
    gm.placePlayerAt(eng::at(gm.ParkingPos, handover::LevelIndex, "ParkingPos"));
    // Cleared before the refresh, so that the display shows zero and not the failed attempt's
    // count.
    gm.hitcounter = 0;
    gm.Updatehitcounter();
}

const std::vector<int>* ParkingMode::rewards(const GameManager& gm) const { return &gm.ParkingLevelsReward; }
