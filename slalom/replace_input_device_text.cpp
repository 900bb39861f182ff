/*
 * Rewrites a dialogue line once, in awake, choosing the wording by whether a gamepad is connected
 * at that moment.
 */
#include "slalom/replace_input_device_text.h"

#include "platform/media/input_actions.h"

ENG_REGISTER(ReplaceInputDeviceText)

void ReplaceInputDeviceText::bind(eng::ClassBuilder<ReplaceInputDeviceText>& b) {
    b.field("dialogueText", &ReplaceInputDeviceText::dialogueText)
        .field("keyword", &ReplaceInputDeviceText::keyword)
        .field("keyboardText", &ReplaceInputDeviceText::keyboardText)
        .field("xboxControllerText", &ReplaceInputDeviceText::xboxControllerText)
        .field("isControllerConnected", &ReplaceInputDeviceText::isControllerConnected);
}

std::string ReplaceInputDeviceText::replaceAll(std::string text, const std::string& keyword, const std::string& with) {
    // An empty keyword would match at every position and the loop would never end.
    if (keyword.empty()) return text;
    // The search resumes after the inserted text, so a replacement that contains the keyword is
    // not expanded again: "A" to "AB" turns "A A" into "AB AB".
    for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + with.size())) {
        text.replace(at, keyword.size(), with);
    }
    return text;
}

void ReplaceInputDeviceText::awake() {
    isControllerConnected = eng::input_actions::connectedGamepads() > 0;
    if (!dialogueText) dialogueText = eng::Ref<DialogueText>(object().getComponent<DialogueText>());
    DialogueText* line = dialogueText.get();
    if (!line) return;
    line->setText(replaceAll(line->text, keyword, isControllerConnected ? xboxControllerText : keyboardText));
}
