/*
 * Prepares an off-road level from the same start positions and level list as the city mode, but
 * switches no traffic on. The respawn point is recorded here, for the inherited respawn to use.
 */
#include "mission/modes/offroad_mode.h"

#include "mission/game_manager.h"
#include "mission/scene_helpers.h"
#include "platform/core/list.h"

using mission::setActive;

void OffroadMode::start(GameManager& gm, int level) {
    gm.applyQuality();
    if (const eng::ObjRef* c = eng::at(gm.FirstCheckpoint, level, "FirstCheckpoint")) gm.LastCheckPoint = *c;
    // The scenery is switched on before the bus is put on it.
    setActive(gm.CityEnv, true);
    gm.placePlayerAt(eng::at(gm.PlayerPos, level, "PlayerPos"));
    if (const eng::ObjRef* l = eng::at(gm.LevelsCity, level, "LevelsCity")) setActive(*l, true);
    gm.SetBackgroundSound(GameManager::kNormalSound);
}

const std::vector<int>* OffroadMode::rewards(const GameManager& gm) const { return &gm.OffroadLevelsReward; }
