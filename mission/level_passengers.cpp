#include "mission/level_passengers.h"

#include "mission/game_manager.h"
#include "platform/core/log.h"

ENG_REGISTER(LevelPassengers)

void LevelPassengers::bind(eng::ClassBuilder<LevelPassengers>& b) {
    b.field("passengers", &LevelPassengers::passengers)
        .field("isLevelStartCutScene", &LevelPassengers::isLevelStartCutScene)
        .field("startCutSenceObject", &LevelPassengers::startCutSenceObject);
}

void LevelPassengers::awake() { instance = eng::Ref<LevelPassengers>(this); }

void LevelPassengers::start() {
    Instance = eng::Ref<LevelPassengers>(this);
    // A level with an intro shows it, and the cutscene's end starts the level;
    // any other level starts at once.
    if (isLevelStartCutScene) {
        if (startCutSenceObject) {
            startCutSenceObject->setActive(true);
            return;
        }
        // Nothing would ever end the intro, and the level would wait for good.
        eng::log::warning("LevelPassengers on \"" + object().path() +
                          "\": an intro cutscene is marked but none is set; the level starts at once");
    }
    if (startCutSenceObject) startCutSenceObject->setActive(false);
    if (GameManager::Instance) GameManager::Instance->Skip();
}
