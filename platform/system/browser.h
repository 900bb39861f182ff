// Opens web addresses in the player's browser through the desktop's opener
// program. Only http and https addresses are opened; the address reaches the
// opener as one argument, never through a shell.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::browser {

// Opens `url` when it is an http:// or https:// address (scheme in any case) without
// control characters; anything else is refused with a warning. Returns whether the
// opener was started (or, headless, recorded). Does not wait for the opener; a failing
// opener is reported by a warning at a later drainMainThreadQueue(). Main thread.
bool openUrl(std::string_view url);

// Headless: addresses are only logged and recorded, nothing is started. Off by default.
void setHeadless(bool headless);
bool headless();

// The opener program, looked up on PATH unless it contains a slash; "xdg-open" by default.
void setOpener(std::string program);

// Where an address goes that no opener could show (none is installed, it could not start, or it failed): the
// desktop shows it to the player to open by hand. Empty: only the warning. Main thread.
void setFallback(std::function<void(const std::string& url)> show);

// Addresses opened (or recorded) since start or clearOpened(), oldest first.
std::vector<std::string> opened();
void clearOpened();

// Waits until every started opener has exited; false when `timeout` ran out first.
bool waitForOpeners(std::chrono::milliseconds timeout);

}  // namespace eng::browser
