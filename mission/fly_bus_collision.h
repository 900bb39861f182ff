// On the flying bus: its air checkpoints and its goal. Reaching the goal
// ends the level at once in level index 1; elsewhere the flying bus stops
// in the air behind a black screen and the road bus comes back.
#pragma once

#include "platform/core/registry.h"

namespace eng {
class Collider;
}

class FlyBusCollision : public eng::Component {
    ENG_COMPONENT(FlyBusCollision)
public:
    static constexpr float kCompleteAfter = 1.5f;    // seconds of black screen before the road bus is back
    static constexpr float kDisableAfter = 2.f;      // seconds more before the black screen goes
    static constexpr int kLevelEndedByFlight = 1;    // the level index whose flight ends the level

    void onTriggerEnter(eng::Collider& other) override;
    void CompleteLevel();
    void DisableObjects();

    static void bind(eng::ClassBuilder<FlyBusCollision>& b);
};
