// Opening an address in the browser: a new tab from the page, without a link back to it (noopener).
#include "platform/system/internal/browser_launch.h"

#include <emscripten/emscripten.h>

namespace eng::browser {

int launch(const std::string& opener, const std::string& url, pid_t& pid) {
    (void)opener;
    pid = 0;
    // The address was checked by the caller (http or https, no control characters); it reaches the page as a
    // string, never as code. With noopener the page cannot tell whether a pop-up blocker kept the tab shut.
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return 0;
}

}  // namespace eng::browser
