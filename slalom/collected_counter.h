// The HUD's pick-up count: "taken / all" of the level's counter.
#pragma once

#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "slalom/collectable_manager.h"

class CollectedCounter : public eng::Component {
    ENG_COMPONENT(CollectedCounter)
public:
    eng::Ref<CollectableManager> collectableManager;
    eng::Ref<eng::Text> text;  // beside it when left empty

    void awake() override;
    void update() override;
    static void bind(eng::ClassBuilder<CollectedCounter>& b);
};
