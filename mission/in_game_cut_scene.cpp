/*
 * Takes the driving controls away when the player enters the volume and gives them back when a
 * timed routine ends. Both steps go through the CollisionScript on the player's bus, which is
 * looked up afresh each time. The enterBus flag blocks a second entry while the routine waits, and
 * the object switches itself off at the end.
 */
#include "mission/in_game_cut_scene.h"

#include "mission/collision_script.h"
#include "mission/game_manager.h"
#include "mission/player_tag.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

ENG_REGISTER(InGameCutScene)

namespace {

// Gives null when there is no level controller, no bus or no script on it; both callers then skip
// the control change and carry on.
CollisionScript* busScript() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->Player ? gm->Player->getComponent<CollisionScript>() : nullptr;
}

}  // namespace

void InGameCutScene::bind(eng::ClassBuilder<InGameCutScene>& b) {
    b.field("CutScene", &InGameCutScene::CutScene)
        .field("cutSceneDely", &InGameCutScene::cutSceneDely)
        .field("enterBus", &InGameCutScene::enterBus)
        .readOnly();
}

void InGameCutScene::onTriggerEnter(eng::Collider& other) {
    if (enterBus || !actors::isPlayer(other)) return;
    if (CollisionScript* s = busScript()) s->ConTrollerOfAfterCs();
    if (CutScene) CutScene->setActive(true);
    // Set before the routine starts, so another player collider entering during the wait cannot
    // start a second one.
    enterBus = true;
    startRoutine(giveControlsBack(), "giveControlsBack");
}

eng::Routine InGameCutScene::giveControlsBack() {
    // Even a scene of no length waits for the next frame before the controls come back.
    co_await eng::WaitSeconds{cutSceneDely};
    eng::log::info("yes");
    if (CollisionScript* s = busScript()) s->ConTrollerOnAfterCs();
    // Comes last, after the controls are back, because the routine belongs to this same object.
    object().setActive(false);
}
