/*
 * Moves a passenger figure along a path that belongs to the player's bus. SetPaths runs two
 * seconds after start and gives the follower its path; StartMovement and StartReverse then wait
 * for the figure's own delay before Move or Reverse sets it walking. A reversed walk ends with the
 * figure being switched off.
 */
#include "mission/passenger_behavior.h"

#include "mission/game_manager.h"
#include "mission/bus_paths.h"
#include "platform/ui/animator.h"
#include "platform/ui/path_follower.h"

ENG_REGISTER(PassengerBehavior)

void PassengerBehavior::bind(eng::ClassBuilder<PassengerBehavior>& b) {
    b.field("PassengerNumber", &PassengerBehavior::PassengerNumber)
        .field("delaytime", &PassengerBehavior::delaytime)
        .op("SetPaths", &PassengerBehavior::SetPaths)
        .op("StartMovement", &PassengerBehavior::StartMovement)
        .op("Move", &PassengerBehavior::Move)
        .op("StartReverse", &PassengerBehavior::StartReverse)
        .op("Reverse", &PassengerBehavior::Reverse)
        .op("DisablePassenger", &PassengerBehavior::DisablePassenger);
}

// The bus is only in place once the level controller has set it up.
void PassengerBehavior::start() { invoke(&PassengerBehavior::SetPaths, kSetPathsDelay); }

// Leaves the follower's path unchanged when the controller, the bus or the path is missing. There
// is no retry.
void PassengerBehavior::SetPaths() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->Player) return;
    auto* follower = object().getComponent<eng::PathFollower>();
    if (!follower) return;
    if (eng::PathContainer* path = passengers::busPath(*gm->Player, PassengerNumber)) {
        follower->setPath(eng::Ref<eng::PathContainer>(path));
    }
}

void PassengerBehavior::StartMovement() { invoke(&PassengerBehavior::Move, static_cast<float>(delaytime)); }

// Only enables the follower and starts the animation, so SetPaths should have run by now.
void PassengerBehavior::Move() {
    if (auto* follower = object().getComponent<eng::PathFollower>()) follower->setEnabled(true);
    if (auto* animator = object().getComponent<eng::Animator>()) animator->play("Walk");
}

// The figure turns at once, to the level controller's rotation, and waits out its delay already
// facing that way.
void PassengerBehavior::StartReverse() {
    if (GameManager* gm = GameManager::Instance.get()) transform().setRotation(gm->transform().rotation());
    invoke(&PassengerBehavior::Reverse, static_cast<float>(delaytime));
}

void PassengerBehavior::Reverse() {
    if (auto* follower = object().getComponent<eng::PathFollower>()) {
        // The direction is set before the movement starts, so that the walk begins backwards along
        // the path.
        follower->reverse = true;
        follower->startMovement();
    }
    if (auto* animator = object().getComponent<eng::Animator>()) animator->play("Walk");
    // Counted from the start of the walk: with a delaytime of 3 the figure vanishes 17 s after
    // StartReverse. This happens even without a follower.
    invoke(&PassengerBehavior::DisablePassenger, kDisableAfterReverse);
}

void PassengerBehavior::DisablePassenger() { object().setActive(false); }
