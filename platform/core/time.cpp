/*
 * Free functions that forward to the engine object, which holds the clock state; nothing is cached
 * here.
 */
#include "platform/core/time.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace eng::time {

float deltaTime() { return engine().deltaTime(); }
float unscaledDeltaTime() { return engine().unscaledDeltaTime(); }
double time() { return engine().time(); }
double realtimeSinceStartup() { return engine().realTime(); }
float timeScale() { return engine().timeScale; }
// Negative scales become 0 (-0.5 stores 0), with no upper limit; with 0.f as first argument, a NaN
// also yields 0.
void setTimeScale(float s) { engine().timeScale = std::max(0.f, s); }
float fixedDeltaTime() { return engine().fixedDeltaTime; }
long frameCount() { return engine().frameCount(); }

}  // namespace eng::time
