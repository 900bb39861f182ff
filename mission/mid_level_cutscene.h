// A scene on the road: when the bus enters its volume the scene plays, the
// bus is held for 4.1 s and the camera shakes towards the end. Fires once.
#pragma once

#include "platform/core/registry.h"

namespace eng {
class Collider;
}

class MidLevelCutscene : public eng::Component {
    ENG_COMPONENT(MidLevelCutscene)
public:
    eng::ObjRef Cutscene;  // the scene to play
    eng::ObjRef Camera;    // carries the camera shake (ShakeOurCamera)
    eng::ObjRef objanim;   // the scene's animated object; its animator starts disabled

    // Drag that holds the bus while the scene plays.
    static constexpr float kHoldDrag = 200.f;
    static constexpr float kShakeAfter = 2.9f;  // seconds after the entry
    static constexpr float kEndAfterShake = 1.2f;

    void onTriggerEnter(eng::Collider& other) override;
    void CamShake();
    void EndCutscene();

    static void bind(eng::ClassBuilder<MidLevelCutscene>& b);
};
