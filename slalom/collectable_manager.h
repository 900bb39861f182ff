// The level's pick-up counter: the parent of its pick-ups, it counts them
// when it is created and says when the last one has been taken.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/registry.h"
#include "common/collectable.h"

#include <vector>

class CollectableManager : public eng::Component {
    ENG_COMPONENT(CollectableManager)
public:
    eng::SceneEvent<> OnAllCollected;
    std::vector<eng::Ref<Collectable>> collectables;  // the active pick-ups among its children
    int amount = 0;
    int collected = 0;

    void awake() override;
    // One pick-up taken.
    void OnCollect();

    static void bind(eng::ClassBuilder<CollectableManager>& b);
};
