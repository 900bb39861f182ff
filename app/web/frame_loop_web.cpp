// The window's frames in the browser: one per animation frame of the page, which paces them (and stops them
// while the tab is hidden). After each frame the saved game goes to IndexedDB if the frame wrote it.
#include "app/desktop/frame_loop.h"
#include "app/web/web_platform.h"

#include "platform/core/log.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>

namespace desktop {
namespace {

struct Loop {
    std::function<FrameEnd()> frame;
    std::function<int()> finish;
    int frames = 0;
};

Loop* g_loop = nullptr;

void tick(void* data) {
    auto* loop = static_cast<Loop*>(data);
    const FrameEnd end = loop->frame();
    ++loop->frames;
    web::afterFrame();
    if (end != FrameEnd::Quit) return;
    emscripten_cancel_main_loop();
    const int code = loop->finish();
    web::afterFrame();
    web::showStopped("The game has ended (exit code " + std::to_string(code) + "). Reload the page to play again.");
}

}  // namespace

int runFrames(std::function<FrameEnd()> frame, std::function<int()> finish) {
    g_loop = new Loop{std::move(frame), std::move(finish)};
    EM_ASM({
        if (Module.firstFrame) Module.firstFrame();
    });
    emscripten_set_main_loop_arg(tick, g_loop, 0, 0);
    return 0;
}

bool windowSizedByPage() { return true; }

bool platformHasKeyboard() {
    return EM_ASM_INT({ return navigator.maxTouchPoints > 0 ? 0 : 1; }) != 0;
}

}  // namespace desktop

extern "C" EMSCRIPTEN_KEEPALIVE int busgame_web_frames() { return desktop::g_loop ? desktop::g_loop->frames : 0; }
