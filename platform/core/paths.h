// The game's folders: saved data (XDG data), logs and service records (XDG
// state), and the read-only content folder shipped with the game.
#pragma once

#include <string>

namespace eng::paths {

// Folder of the store; `--data-dir` overrides it. Created on first use. XDG variables that hold a relative path
// are ignored, as the XDG base directory rules say.
std::string dataDir();
void setDataDir(const std::string& dir);

// Folder of the log and the analytics record. Follows the data folder when it was overridden.
std::string stateDir();
void setStateDir(const std::string& dir);

// Folder of the player's own settings files (the key bindings), XDG config. Follows the data folder when it was
// overridden.
std::string configDir();
void setConfigDir(const std::string& dir);

// The content folder (scenes, game data): BUSGAME_CONTENT, else share/busgame/content beside an installed
// program's bin/ folder, else the source tree's.
std::string contentDir();
void setContentDir(const std::string& dir);

// The read-only data folder shipped with the game (built files such as the packed environments); the build's
// data folder unless BUSGAME_DATA, an installed program's share/busgame/ or a setter says otherwise.
std::string readOnlyDataDir();
void setReadOnlyDataDir(const std::string& dir);

// Creates a folder and its parents; false when that fails.
bool makeDirs(const std::string& dir);

}  // namespace eng::paths
