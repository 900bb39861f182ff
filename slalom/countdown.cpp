/*
 * Takes the frame time off timeLeft while the clock runs, holding it at 0 or above, and refreshes
 * the label. SetTimeLimit does not start the clock; StartCountdown must follow.
 */
#include "slalom/countdown.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ENG_REGISTER(Countdown)

void Countdown::bind(eng::ClassBuilder<Countdown>& b) {
    b.field("text", &Countdown::text)
        .field("OnTimeOut", &Countdown::OnTimeOut)
        .field("isRunning", &Countdown::isRunning)
        .field("timeLeft", &Countdown::timeLeft)
        .op("SetTimeLimit", &Countdown::SetTimeLimit)
        .op("StartCountdown", &Countdown::StartCountdown)
        .op("StopTimer", &Countdown::StopTimer)
        .op("SetText", &Countdown::SetText);
}

// Worked example: 75.678 s becomes 75678 ms, giving 1 minute, 15 seconds and 67 hundredths,
// "01:15:67". Negative input reads as zero, and minutes wrap at 60, so 3600 s reads "00:00:00".
std::string Countdown::format(float seconds) {
    // Whole milliseconds first, as a time span holds them; hundredths are cut, not rounded.
    const long ms = std::lround(std::max(0.f, seconds) * 1000.f);
    const long minutes = (ms / 60000) % 60;
    const long secs = (ms / 1000) % 60;
    const long hundredths = (ms % 1000) / 10;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", minutes, secs, hundredths);
    return buf;
}

void Countdown::SetTimeLimit(float seconds) {
    timeLeft = seconds;
    SetText(timeLeft);
}

void Countdown::SetText(float seconds) {
    if (text) text->setText(format(seconds));
}

void Countdown::update() {
    if (!isRunning) return;
    timeLeft = std::max(timeLeft - eng::engine().deltaTime(), 0.f);
    SetText(timeLeft);
    if (timeLeft <= 0.f) {
        // Cleared before the event, so that a listener which starts the clock again is not
        // overruled on return.
        isRunning = false;
        OnTimeOut.invoke();
    }
}
