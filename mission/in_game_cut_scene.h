// A scene inside a level: entering its volume takes the driving controls
// away for `cutSceneDely` seconds while the scene plays, then gives them back.
// Fires once.
#pragma once

#include "platform/core/registry.h"

namespace eng {
class Collider;
}

class InGameCutScene : public eng::Component {
    ENG_COMPONENT(InGameCutScene)
public:
    eng::ObjRef CutScene;       // the scene to play
    float cutSceneDely = 0.f;   // seconds without controls
    bool enterBus = false;      // the scene has been triggered

    void onTriggerEnter(eng::Collider& other) override;

    static void bind(eng::ClassBuilder<InGameCutScene>& b);

private:
    eng::Routine giveControlsBack();
};
