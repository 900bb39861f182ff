// The level clock: counts the time left down while it runs, shows it as
// "mm:ss:ff" and says when it has run out.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>

class Countdown : public eng::Component {
    ENG_COMPONENT(Countdown)
public:
    eng::Ref<eng::Text> text;     // shows the time left
    eng::SceneEvent<> OnTimeOut;  // raised once when the time has run out
    bool isRunning = false;
    float timeLeft = 0.f;         // seconds

    // Sets the time left and shows it.
    void SetTimeLimit(float seconds);
    void StartCountdown() { isRunning = true; }
    void StopTimer() { isRunning = false; }
    // Shows `seconds` as two-digit minutes, seconds and hundredths: 10 s reads "00:10:00".
    void SetText(float seconds);

    void update() override;

    // The label form of a time.
    static std::string format(float seconds);

    static void bind(eng::ClassBuilder<Countdown>& b);
};
