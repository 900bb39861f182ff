// Runs the scene's actions when a dialogue is complete.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/registry.h"
#include "slalom/dialogue.h"

class OnDialogueComplete : public eng::Component {
    ENG_COMPONENT(OnDialogueComplete)
public:
    eng::Ref<Dialogue> dialogue;  // the Dialogue in its parents when left empty
    eng::SceneEvent<> actions;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void bind(eng::ClassBuilder<OnDialogueComplete>& b);

private:
    int listener_ = 0;
};
