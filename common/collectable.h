// A pick-up: taken once by the object tagged "Player" that enters its trigger
// volume. It switches its collider off, tells its listeners, turns to face
// back, hops up with a punch of its scale and disappears.
#pragma once

#include "platform/core/binding.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"

#include <functional>

class Collectable : public eng::Component {
    ENG_COMPONENT(Collectable)
public:
    // Raised for every pick-up taken, whichever it is (listeners subscribe while enabled).
    inline static std::function<void()> refill;
    // This pick-up was taken (its level's counter listens here).
    eng::SceneEvent<> onCollected;
    bool collected = false;

    void onTriggerEnter(eng::Collider& other) override;
    // Takes the pick-up as the player's entry does.
    void Collect();

    static void bind(eng::ClassBuilder<Collectable>& b);
};
