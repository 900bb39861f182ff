// One line of a dialogue: its text, shown in the label beside it while the
// line's object is active.
#pragma once

#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>

class DialogueText : public eng::Component {
    ENG_COMPONENT(DialogueText)
public:
    std::string text;
    eng::Ref<eng::Text> label;  // beside it when left empty

    // Changes the line (and what its label shows).
    void setText(std::string t);

    void awake() override;
    void onEnable() override { show(); }

    static void bind(eng::ClassBuilder<DialogueText>& b);

private:
    void show();
};
