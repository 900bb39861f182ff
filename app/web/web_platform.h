// The page around the game: the saved game in the browser's IndexedDB, the back button, tilt, speech, and a
// probe the web play test reads. Called by app/web/main.cpp and the frame loop.
#pragma once

#include <functional>
#include <string>

namespace web {

// The folder the saved game lives in: IndexedDB behind it.
inline constexpr const char* kSaveDir = "/save";

// Mounts the saved game's folder and reads it from IndexedDB, then calls `then` (on a later turn of the page).
void mountSave(std::function<void()> then);

// After each frame: writes the saved game back to IndexedDB when the store wrote during it (one write in flight
// at a time; a frame that writes while one runs is written right after it). Speaks the game's newest line.
void afterFrame();

// The page shows that the game stopped, and why.
void showStopped(const std::string& why);

}  // namespace web
