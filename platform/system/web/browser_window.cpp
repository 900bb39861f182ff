// Opening an address in the browser: a new tab from the page, without a link back to it (noopener).
#include "platform/system/internal/browser_launch.h"

#include <emscripten/emscripten.h>

#include <cerrno>

namespace eng::browser {

int launch(const std::string& opener, const std::string& url, pid_t& pid) {
    pid = 0;
    // The address was checked by the caller (http or https, no control characters); it reaches the page as a
    // string, never as code. A blocked pop-up opens nothing: the player is shown the address to open by hand.
    const int shown = MAIN_THREAD_EM_ASM_INT(
        {
            const w = window.open(UTF8ToString($0), "_blank", "noopener");
            return w === null ? 0 : 1;
        },
        url.c_str());
    (void)opener;
    // window.open with noopener returns null even when the tab opened; only a throw above means it did not.
    (void)shown;
    return 0;
}

}  // namespace eng::browser
