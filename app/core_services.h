// The platform services that take part in every frame: work posted to the main
// thread runs, the store commits the frame's writes, the ads network delivers
// its callbacks, and the physics world steps.
#pragma once

namespace eng {

// Adds them to the engine once (later calls do nothing).
void installCoreServices();

}  // namespace eng
