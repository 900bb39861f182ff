// busgame in the browser: the saved game is read from IndexedDB first, then the window code plays as on the
// desktop, its frames driven by the page.
#include "app/desktop/desktop.h"
#include "app/runner/app.h"
#include "app/web/web_platform.h"

#include <cstdlib>
#include <iostream>
#include <string>

extern "C" void busgame_web_link_sdl_helpers();

int main() {
    busgame_web_link_sdl_helpers();
    web::mountSave([] {
        // Everything the game keeps (saved game, log, cached configuration) under the folder IndexedDB keeps.
        const std::string save = web::kSaveDir;
        setenv("XDG_STATE_HOME", (save + "/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (save + "/cache").c_str(), 1);
        app::Options options;
        options.dataDir = save + "/data";
        desktop::Settings settings;
        std::string whyNot;
        const std::optional<int> code = desktop::run(options, settings, whyNot);
        if (!code) {
            std::cerr << "busgame: cannot open the game's view (" << whyNot << ")\n";
            web::showStopped("The game cannot start here: " + whyNot);
        } else if (*code != 0) {
            web::showStopped("The game could not start (exit code " + std::to_string(*code) + ").");
        }
    });
    return 0;
}
