// A passenger figure at a pick-up stop: walks its path to the bus door when
// the stop begins, and back along it at a later stop. The figure also carries
// an animator and a path follower.
#pragma once

#include "platform/core/registry.h"

class PassengerBehavior : public eng::Component {
    ENG_COMPONENT(PassengerBehavior)
public:
    // Which of the bus's paths this figure walks (CollisionScript.Paths).
    int PassengerNumber = 0;
    // Seconds before it sets off, so that the figures leave one after another.
    int delaytime = 0;

    void start() override;

    // Hands the figure's follower its path on the player's bus.
    void SetPaths();
    // Pick-up stop: walks to the door after its delay.
    void StartMovement();
    void Move();
    // Intermediate and final stops: walks away from the bus after its delay, then vanishes.
    void StartReverse();
    void Reverse();
    void DisablePassenger();

    static constexpr float kSetPathsDelay = 2.f;       // seconds after the level starts
    static constexpr float kDisableAfterReverse = 14.f; // seconds of walking away

    static void bind(eng::ClassBuilder<PassengerBehavior>& b);
};
