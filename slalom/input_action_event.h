// Raises a scene event when an input action starts. The action comes on one
// second after the component is enabled, so a press still meant for the
// screen before does not count here.
#pragma once

#include "platform/core/binding.h"
#include "platform/media/input_actions.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <memory>

class InputActionEvent : public eng::Component {
    ENG_COMPONENT(InputActionEvent)
public:
    std::shared_ptr<eng::InputAction> inputAction;
    eng::SceneEvent<> OnPerformed;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void bind(eng::ClassBuilder<InputActionEvent>& b);

private:
    eng::Routine enableLater();
    int listener_ = 0;
};
