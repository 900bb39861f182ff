// Fingers on a touch screen, each its own pointer. SDL turns the first finger down into the mouse (the widgets
// take it as they take the mouse); every further finger is handled here, so that a player can hold a pedal while
// another finger steers: a finger going down on a pedal, a steering arrow or a press-and-hold control holds it
// until that finger lifts, and a finger on no widget reaches the game as a touch.
#pragma once

#include "app/desktop/widget_tree.h"
#include "platform/core/handle.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <vector>

namespace eng {
class DrivingControl;
class PointerTrigger;
}  // namespace eng

namespace desktop {

class TouchPointers {
public:
    // Handles a finger event that is not the mouse's; true when it was one (it goes nowhere else then).
    // `windowSize` in points; `adUp` when a full-screen ad covers the game (fingers press nothing then).
    bool handle(const SDL_Event& e, const std::vector<Widget>& widgets, eng::Vec2 windowSize, bool adUp);
    // Lets go of everything the fingers hold (the game went to the background, the window closes).
    void releaseAll();
    // Fingers handled here that are down now.
    int held() const { return static_cast<int>(fingers_.size()); }

private:
    struct Finger {
        eng::Ref<eng::PointerTrigger> trigger;  // the press-and-hold control it holds, if any
        eng::Ref<eng::DrivingControl> pedal;    // the pedal or steering arrow it holds, if any
        int slot = 0;                           // its number in the game's touches (0 is the mouse's)
    };
    void lift(SDL_FingerID id);

    std::optional<SDL_FingerID> mouseFinger_;   // the finger SDL made the mouse of
    eng::Ref<eng::DrivingControl> mousePedal_;  // what that finger holds, if a pedal or an arrow
    std::map<SDL_FingerID, Finger> fingers_;
};

}  // namespace desktop
