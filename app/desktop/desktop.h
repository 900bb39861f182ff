// The desktop game: an SDL2 window with an OpenGL 3.3 core context, the world
// drawn by a small forward renderer, the widgets and the ads with Dear ImGui,
// the player's keys, mouse and gamepads fed to the game's input.
#pragma once

#include "app/runner/app.h"
#include "platform/core/math.h"

#include <optional>
#include <string>
#include <utility>

namespace desktop {

struct Settings {
    int frames = 0;          // run this many frames, then quit (0: until the player quits)
    std::string screenshot;  // after the last frame, save it here as a BMP file (empty: none)
    // The play test: a bot plays city and parking level 0 through the window's events, on a fixed frame step of
    // 1/60 s, saving "menu", "driving" and "pause" screenshots (BMP) in this folder. Exit code 3 when it fails.
    std::string playTest;
    std::string playPlan;    // what the play-test bot plays (see PlayBot)
    std::string script;      // a scenario script played once the first scene is up, before the window's frames
    // The frame bench: after the script, play this many frames as fast as the machine draws (a few more first,
    // unmeasured, to settle), print the process's CPU time a frame (all threads) and the frames a second, quit.
    int benchFrames = 0;
    // From the command line; unset: as the saved settings have them (a 1280x720 window at first).
    std::optional<bool> fullScreen;
    std::optional<std::pair<int, int>> size;  // the window's size in points
};

// The saved settings' keys for the window: its size when it was last a window, and whether it was full screen.
inline constexpr const char* kWindowWidthKey = "WindowWidth";
inline constexpr const char* kWindowHeightKey = "WindowHeight";
inline constexpr const char* kFullScreenKey = "WindowFullScreen";

// Whether SDL's video driver can show a window to a player: its offscreen and dummy drivers draw where nobody sees
// (SDL falls back on them where there is no display).
bool driverShowsWindows(const char* driver);

// Plays the game in a window until the player closes it, the game asks to
// quit or the frame count is reached. Returns the exit code: 0, 1 when the
// screenshot could not be saved, 2 when the game could not start. Returns
// nothing, with the reason in `whyNot`, when the window or OpenGL cannot
// start, or when SDL has only an invisible video driver (offscreen, dummy) for a run that wants a player; a run
// for frames, a picture or a script may use one when SDL_VIDEODRIVER names it. Nothing of the game has started
// then.
std::optional<int> run(const app::Options& options, const Settings& settings, std::string& whyNot);

// What is on screen now in a window of `size` points, for the screenshot checks: every button the player could
// press, every banner and every text with the colour of what is behind it, one per line: kind, x0 y0 x1 y1
// (points), then the path.
std::string layoutReport(eng::Vec2 size);

}  // namespace desktop
