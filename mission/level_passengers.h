// The passengers of one route level and its intro-cutscene switch; a route
// level object carries one.
#pragma once

#include "platform/core/registry.h"

#include <vector>

class LevelPassengers : public eng::Component {
    ENG_COMPONENT(LevelPassengers)
public:
    std::vector<eng::ObjRef> passengers;
    bool isLevelStartCutScene = false;
    eng::ObjRef startCutSenceObject;

    // The running level's component: `instance` from creation, `Instance` from its start.
    inline static eng::Ref<LevelPassengers> instance;
    inline static eng::Ref<LevelPassengers> Instance;

    void awake() override;
    void start() override;
    static void bind(eng::ClassBuilder<LevelPassengers>& b);
};
