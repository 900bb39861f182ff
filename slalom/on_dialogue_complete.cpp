/*
 * Forwards a dialogue's completion event to the actions set up in the scene, subscribed only while
 * this component is enabled.
 */
#include "slalom/on_dialogue_complete.h"

ENG_REGISTER(OnDialogueComplete)

void OnDialogueComplete::bind(eng::ClassBuilder<OnDialogueComplete>& b) {
    b.field("dialogue", &OnDialogueComplete::dialogue).field("actions", &OnDialogueComplete::actions);
}

// The lookup has to come before onEnable, which subscribes to nothing when dialogue is still
// empty.
void OnDialogueComplete::awake() {
    if (!dialogue) dialogue = eng::Ref<Dialogue>(object().getComponentInParent<Dialogue>());
}

void OnDialogueComplete::onEnable() {
    Dialogue* d = dialogue.get();
    if (!d) return;
    const eng::Ref<OnDialogueComplete> self(this);
    listener_ = d->OnDialogueComplete.addListener([self] {
        if (OnDialogueComplete* c = self.get()) c->actions.invoke();
    });
}

void OnDialogueComplete::onDisable() {
    if (Dialogue* d = dialogue.get()) d->OnDialogueComplete.removeListener(listener_);
    listener_ = 0;
}
