// A first-person walker on a character controller: the mouse looks (the
// view's pitch is clamped to 70 degrees up and down, the pitch kept is not),
// the movement axes walk, Left Shift runs.
#pragma once

#include "platform/physics/physics.h"
#include "platform/core/registry.h"

class CharacterControl : public eng::Component {
    ENG_COMPONENT(CharacterControl)
public:
    float speed = 6.f;       // m/s walking
    float xRotation = 0.f;   // degrees of pitch asked for, unclamped

    static constexpr float kPitchLimit = 70.f;
    static constexpr float kRunFactor = 1.4f;

    void start() override;
    void update() override;
    // A walker that goes (its intro over) gives the pointer back to the buttons.
    void onDisable() override;
    eng::SceneObject* view() const { return view_.get(); }
    static void bind(eng::ClassBuilder<CharacterControl>& b);

private:
    eng::Ref<eng::CharacterController> controller_;
    eng::ObjRef view_;
};
