/*
 * Sets up a city level in two stages: start places the bus, switches the level object on and
 * records the first checkpoint, and startLevel brings in the map and traffic once play begins.
 */
#include "mission/modes/city_mode.h"

#include "mission/game_manager.h"
#include "mission/scene_helpers.h"
#include "platform/core/list.h"
#include "platform/core/prefs.h"
#include "state/keys.h"

using mission::setActive;

void CityMode::start(GameManager& gm, int level) {
    gm.placePlayerAt(eng::at(gm.PlayerPos, level, "PlayerPos"));
    if (const eng::ObjRef* l = eng::at(gm.LevelsCity, level, "LevelsCity")) setActive(*l, true);
    gm.SetBackgroundSound(GameManager::kNormalSound);
    // Small phones on the lowest quality drive an empty city.
    if (gm.Ram < gm.lowMemoryMB && eng::prefs().getInt(keys::kQuality) == 0) {
        setActive(gm.Traffic, false);
        setActive(gm.Civillians, false);
    }
    gm.applyQuality();
    // Gives respawn a place to return to before the bus has passed a checkpoint.
    if (const eng::ObjRef* c = eng::at(gm.FirstCheckpoint, level, "FirstCheckpoint")) gm.LastCheckPoint = *c;
}

void CityMode::startLevel(GameManager& gm) {
    setActive(gm.Map, true);
    setActive(gm.Traffic, true);
    setActive(gm.TrafficScript, true);
}

const std::vector<int>* CityMode::rewards(const GameManager& gm) const { return &gm.CityLevelsReward; }
