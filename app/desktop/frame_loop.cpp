/*
 * Calls frame() until it answers Quit, sleeping off the rest of each paced frame's time, and
 * returns the result of finish().
 */
#include "app/desktop/frame_loop.h"

#include "platform/media/render.h"

#include <SDL.h>

namespace desktop {

int runFrames(std::function<FrameEnd()> frame, std::function<int()> finish) {
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        const FrameEnd end = frame();
        if (end == FrameEnd::Quit) break;
        if (end == FrameEnd::Idle) {
            // With no event to fill in, SDL leaves it queued for the next frame(); without one,
            // the wait ends after 100 ms.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        if (end == FrameEnd::Unpaced) continue;
        const int fps =
            eng::application::targetFrameRate() > 0 ? eng::application::targetFrameRate() : kDefaultFrameRate;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticks;
        const double rest = 1.0 / fps - spent;
        // Cut to whole milliseconds: at 60 frames a second, 10 ms of work leaves a delay of 6.
        if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000.0));
    }
    return finish();
}

bool windowSizedByPage() { return false; }

bool platformHasKeyboard() { return true; }

}  // namespace desktop
