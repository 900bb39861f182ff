/*
 * Keeps one line's object active at a time, the one at lineIndex. Next, called from outside or by
 * the timed routine, moves the index and hands over to Complete once it passes the last line.
 * isComplete makes the end final: after it Next, Complete and onEnable do nothing.
 */
#include "slalom/dialogue.h"

ENG_REGISTER(Dialogue)

void Dialogue::bind(eng::ClassBuilder<Dialogue>& b) {
    b.field("lines", &Dialogue::lines)
        .field("lineSeconds", &Dialogue::lineSeconds)
        .field("lineIndex", &Dialogue::lineIndex)
        .field("isComplete", &Dialogue::isComplete)
        .field("OnDialogueComplete", &Dialogue::OnDialogueComplete)
        .op("Next", &Dialogue::Next)
        .op("Complete", &Dialogue::Complete);
}

void Dialogue::awake() {
    if (lines.empty()) {
        for (DialogueText* t : object().getComponentsInChildren<DialogueText>(true)) lines.emplace_back(t);
    }
}

// Enabling again before the end shows the current line once more and restarts its time.
void Dialogue::onEnable() {
    if (isComplete) return;
    showLine();
}

void Dialogue::showLine() {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (DialogueText* t = lines[i].get()) t->object().setActive(static_cast<int>(i) == lineIndex);
    }
    // Drops the previous line's wait. With 3 s per line and Next called after 2 s, the old wait
    // would otherwise end the new line after 1 s.
    stopRoutine("Advance");
    if (lineSeconds > 0.f) startRoutine(advance(), "Advance");
}

eng::Routine Dialogue::advance() {
    co_await eng::WaitSeconds{lineSeconds};
    Next();
}

void Dialogue::Next() {
    if (isComplete) return;
    ++lineIndex;
    if (lineIndex >= static_cast<int>(lines.size())) {
        Complete();
        return;
    }
    showLine();
}

void Dialogue::Complete() {
    if (isComplete) return;
    // Set before the event, so that a listener calling Next or Complete returns at once.
    isComplete = true;
    stopRoutine("Advance");
    OnDialogueComplete.invoke();
    object().setActive(false);
}
