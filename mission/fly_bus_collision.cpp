/*
 * Reacts to the trigger volumes the flying bus passes through, told apart by tag. A checkpoint
 * vanishes with a sound; the goal either completes the level or starts a timed chain,
 * CompleteLevel and then DisableObjects, that works through the shared GameManager.
 */
#include "mission/fly_bus_collision.h"

#include "mission/drone_movement.h"
#include "mission/game_manager.h"
#include "platform/media/audio.h"
#include "platform/physics/physics.h"
#include "state/handover.h"
#include "platform/ui/scene_refs.h"

using eng::setActive;

ENG_REGISTER(FlyBusCollision)

namespace {

}  // namespace

void FlyBusCollision::bind(eng::ClassBuilder<FlyBusCollision>& b) {
    b.op("CompleteLevel", &FlyBusCollision::CompleteLevel).op("DisableObjects", &FlyBusCollision::DisableObjects);
}

void FlyBusCollision::onTriggerEnter(eng::Collider& other) {
    eng::SceneObject& volume = other.object();
    GameManager* gm = GameManager::Instance.get();
    if (volume.compareTag("FinalAir")) {
        if (handover::LevelIndex == kLevelEndedByFlight) {
            if (gm) gm->LevelComplete();
        } else {
            if (auto* flight = object().getComponent<DroneMovement>()) flight->setEnabled(false);
            // A kinematic body no longer answers to gravity or forces, so with the flight switched
            // off as well the bus hangs where it is.
            if (auto* body = object().getComponent<eng::Rigidbody>()) body->setKinematic(true);
            if (gm) setActive(gm->BlackOutScreen, true);
            invoke(&FlyBusCollision::CompleteLevel, kCompleteAfter);
        }
        // A goal flown through twice must not pay twice: like the other flying volumes it fires once.
        volume.setActive(false);
        if (gm) {
            setActive(gm->Listner, true);
            setActive(gm->FlySounds, false);
        }
    } else if (volume.compareTag("AirCheckPoint")) {
        volume.setActive(false);
        if (gm && gm->CheckPointSound) gm->CheckPointSound->play();
    }
}

void FlyBusCollision::CompleteLevel() {
    GameManager* gm = GameManager::Instance.get();
    if (gm) setActive(gm->Player, true);
    // Counted from the road bus's return: the black screen goes 1.5 + 2 = 3.5 s after the goal was
    // touched.
    invoke(&FlyBusCollision::DisableObjects, kDisableAfter);
}

void FlyBusCollision::DisableObjects() {
    if (GameManager* gm = GameManager::Instance.get()) setActive(gm->BlackOutScreen, false);
}
