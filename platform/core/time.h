// Game time as the components see it.
#pragma once

namespace eng::time {

// Seconds of the current frame, scaled (the fixed step inside a physics step).
float deltaTime();
// Seconds of the current frame, unscaled.
float unscaledDeltaTime();
// Scaled seconds since start.
double time();
// Real seconds since start, unaffected by the time scale.
double realtimeSinceStartup();
float timeScale();
// 0 stops game time and physics; 1 is normal speed.
void setTimeScale(float s);
// The fixed physics step in seconds (0.02).
float fixedDeltaTime();
long frameCount();

}  // namespace eng::time
