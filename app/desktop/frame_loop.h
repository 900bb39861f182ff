// How the window's frames are run where the game runs: a loop of its own on the desktop, the browser's animation
// frames on the web (app/web). The frame code is the same; only who calls it, and when, differs.
#pragma once

#include <functional>

namespace desktop {

inline constexpr int kDefaultFrameRate = 60;

// What a frame asks of the loop next.
enum class FrameEnd {
    Quit,     // the last frame: finish
    Paced,    // the next frame at the game's frame rate
    Unpaced,  // the next frame at once (the play test)
    Idle,     // the game is in the background: wait for an event (or a tenth of a second)
};

// Calls `frame` until it returns Quit, then `finish`, and returns its exit code. In the browser it returns 0 at
// once and the frames run after it; `finish` runs when the game quits.
int runFrames(std::function<FrameEnd()> frame, std::function<int()> finish);

// Whether the page sizes the window (in the browser the canvas fills the screen); otherwise the saved settings do.
bool windowSizedByPage();

// Whether the player has a real keyboard (otherwise the game's on-screen keyboard opens for text fields).
bool platformHasKeyboard();

}  // namespace desktop
