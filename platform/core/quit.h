// The app's quit request: the exit button asks, the frame loop ends the run at
// the end of the frame. Safe from any thread and from a signal handler.
#pragma once

namespace eng::application {

void requestQuit();
bool quitRequested();

// Clears a request (a fresh run in the same process, tests).
void clearQuitRequest();

}  // namespace eng::application
