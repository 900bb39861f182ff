// Start-up and shut-down of the game, shared by the desktop game, the
// headless runner and the tests.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct Options {
    std::string dataDir;        // empty: the XDG data folder (the runner passes a fresh temporary folder)
    bool scratchData = false;   // the data folder is deleted when the run ends: the store syncs nothing to the disk
    std::uint64_t seed = 0;
    bool seedSet = false;
    float step = 1.f / 60.f;    // headless frame step in seconds
    bool headless = false;
    std::string script;         // "-" is standard input
};

// Takes the data folder's lock file (busgame.lock), held until the process ends, so that one game at a time
// plays a saved game. False, with a message for the player, when another running game holds it; a folder where
// no lock file can be made is not locked (its store reports the folder). Taking the lock of the folder already
// held is a no-op; another folder's lets go of the first.
bool lockSavedGame(const std::string& dir, std::string& err);

// Points the folders at the data folder, takes its lock, opens the store and the log, reads the build list.
// False with a message on standard error when a layer's component types are missing from the program, the build
// list cannot be read or another game holds the lock.
bool init(const Options& o);
// Loads a scene by name (or build index 0 when empty) at once. False with the
// loader's message when it does not load.
bool startScene(const std::string& name);
// Flushes the store and closes services.
void shutdown();
// Quits as a player would (the scene torn down, every surviving object with it,
// the store flushed and closed) and starts again at build index 0 on the same
// data folder, with the app's in-memory state (statics, package switches,
// listener volume, quit request, quality) as a fresh start has it. The
// simulated networks keep their settings and what they received. False with
// the loader's message when the first scene does not load.
bool restart(std::string& err);

// Reads content/build.json: the scene names by build index.
bool readBuildList(std::string& err);

}  // namespace app
