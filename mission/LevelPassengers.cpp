#include "mission/LevelPassengers.h"

#include "mission/GameManager.h"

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
        if (startCutSenceObject) startCutSenceObject->setActive(true);
        return;
    }
    if (startCutSenceObject) startCutSenceObject->setActive(false);
    if (GameManager::Instance) GameManager::Instance->Skip();
}
