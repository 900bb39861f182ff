// A short dialogue: its lines (the DialogueText objects among its children)
// are shown one at a time; Next moves on, on its own after `lineSeconds`
// when that is above 0. After the last line the dialogue is complete: it
// raises its completion event and hides itself.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "slalom/dialogue_text.h"

#include <vector>

class Dialogue : public eng::Component {
    ENG_COMPONENT(Dialogue)
public:
    std::vector<eng::Ref<DialogueText>> lines;  // found among its children on creation when empty
    float lineSeconds = 0.f;  // 0: a line stays until Next
    int lineIndex = 0;
    bool isComplete = false;
    eng::SceneEvent<> OnDialogueComplete;

    void Next();
    // Skips the remaining lines.
    void Complete();

    void awake() override;
    void onEnable() override;

    static void bind(eng::ClassBuilder<Dialogue>& b);

private:
    void showLine();
    eng::Routine advance();
};
