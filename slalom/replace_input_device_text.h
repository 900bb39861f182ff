// Fits a dialogue line to the player's device: when the line is made, every
// `keyword` in it becomes the gamepad's wording if a gamepad is connected,
// the keyboard's otherwise. Later connections leave the line as it is.
#pragma once

#include "platform/core/registry.h"
#include "slalom/dialogue_text.h"

#include <string>

class ReplaceInputDeviceText : public eng::Component {
    ENG_COMPONENT(ReplaceInputDeviceText)
public:
    eng::Ref<DialogueText> dialogueText;  // beside it when left empty
    std::string keyword;
    std::string keyboardText;
    std::string xboxControllerText;
    bool isControllerConnected = false;

    void awake() override;

    // Every occurrence of `keyword` in `text` replaced by `with` (nothing for an empty keyword).
    static std::string replaceAll(std::string text, const std::string& keyword, const std::string& with);

    static void bind(eng::ClassBuilder<ReplaceInputDeviceText>& b);
};
