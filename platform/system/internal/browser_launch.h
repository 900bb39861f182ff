// How an address reaches the player's browser where the game runs: the desktop starts an opener program
// (browser_process.cpp); in the browser the page opens a new tab itself (web/browser_window.cpp).
#pragma once

#include <string>
#include <sys/types.h>

namespace eng::browser {

// Shows `url` through `opener`; 0 or an errno value. `pid` is the process started to show it, to be waited
// for, or 0 when none was.
int launch(const std::string& opener, const std::string& url, pid_t& pid);

}  // namespace eng::browser
