/*
 * Copies the line's text to its label whenever it is enabled and whenever setText changes it;
 * without a label the text is just kept.
 */
#include "slalom/dialogue_text.h"

ENG_REGISTER(DialogueText)

void DialogueText::bind(eng::ClassBuilder<DialogueText>& b) {
    b.field("text", &DialogueText::text).field("label", &DialogueText::label);
}

void DialogueText::awake() {
    if (!label) label = eng::Ref<eng::Text>(object().getComponent<eng::Text>());
}

void DialogueText::setText(std::string t) {
    text = std::move(t);
    show();
}

void DialogueText::show() {
    if (eng::Text* l = label.get()) l->setText(text);
}
