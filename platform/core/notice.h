// Messages for the player that no screen of the game owns (progress that cannot be saved, a save that was kept
// aside): shown over whatever screen is up for some seconds of real time. The desktop draws the one showing;
// headless runs and tests read it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng::notice {

// Shows `text` for `seconds` of real time, replacing any message showing now.
void show(std::string text, double seconds = 10.0);

// The message showing now; empty when none is.
std::string current();

// Every message shown since start, oldest first (the newest 50).
const std::vector<std::string>& history();

// Hides the message showing now.
void clear();

}  // namespace eng::notice
