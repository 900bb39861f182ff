#include "slalom/slalom_game_manager.h"

#include "platform/core/log.h"
#include "state/handover.h"

ENG_REGISTER(Slalom_GameManager)

void Slalom_GameManager::bind(eng::ClassBuilder<Slalom_GameManager>& b) {
    b.field("Buses", &Slalom_GameManager::Buses)
        .field("rigCamera", &Slalom_GameManager::rigCamera)
        .field("Player", &Slalom_GameManager::Player);
}

void Slalom_GameManager::awake() {
    const int chosen = handover::CheckTruck;
    // A bus index the list does not cover counts as an empty entry rather than reading past the list.
    if (chosen >= 0 && static_cast<size_t>(chosen) < Buses.size()) Player = Buses[static_cast<size_t>(chosen)];
    else Player.reset();
    if (!Player) {
        if (!Buses.empty()) Player = Buses[0];
        eng::log::warning("Player Was Null, assigned 0");
    }
    if (eng::SceneObject* p = Player.get()) {
        p->setActive(true);
        if (eng::ChaseCamera* cam = rigCamera.get()) cam->setTarget(Player);
    }
}
