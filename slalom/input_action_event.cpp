/*
 * Passes the start of an input action on as a scene event. The listener stays registered for the
 * component's whole life; what follows enabling and disabling is the action itself.
 */
#include "slalom/input_action_event.h"

ENG_REGISTER(InputActionEvent)

void InputActionEvent::bind(eng::ClassBuilder<InputActionEvent>& b) {
    b.field("inputAction", &InputActionEvent::inputAction).field("OnPerformed", &InputActionEvent::OnPerformed);
}

void InputActionEvent::awake() {
    if (!inputAction) return;
    const eng::Ref<InputActionEvent> self(this);
    listener_ = inputAction->onStarted([self](const eng::InputActionContext&) {
        if (InputActionEvent* e = self.get()) e->OnPerformed.invoke();
    });
}

void InputActionEvent::onEnable() { startRoutine(enableLater(), "EnableAction"); }

eng::Routine InputActionEvent::enableLater() {
    co_await eng::WaitSeconds{1.f};
    if (inputAction) inputAction->enable();
}

void InputActionEvent::onDisable() {
    // Stopped first: if the component is disabled within the one-second wait, the pending routine
    // must not switch the action on afterwards.
    stopRoutine("EnableAction");
    if (inputAction) inputAction->disable();
}

void InputActionEvent::onDestroy() {
    if (inputAction) inputAction->removeListener(listener_);
}
