// What the mission code asks of the vehicle package, in one place. Every call
// skips a bus or camera that lacks the component it needs.
#pragma once

#include "platform/core/math.h"

namespace eng {
class SceneObject;
}

namespace vehicle {

// Stops the bus's engine and lets go of the accelerator.
void stopEngine(eng::SceneObject& bus);
void startEngine(eng::SceneObject& bus);
// The bus's rigid-body drag (100 holds it still, 0 lets it roll).
void setDrag(eng::SceneObject& bus, float drag);
// A bus put somewhere by the game stands still there.
void teleported(eng::SceneObject& bus);
// Puts the bus on a pose at rest (a stop aligns the bus with itself this way).
void place(eng::SceneObject& bus, eng::Vec3 position, eng::Quat rotation);
// Brake input, 0..1.
void setBrake(eng::SceneObject& bus, float brake);
// Turn indicators: 0 off, 1 right, 2 left, 3 all.
void setIndicators(eng::SceneObject& bus, int mode);
// Pulling power for the rest of the level, N m.
void setMaxEngineTorque(eng::SceneObject& bus, float newtonMetres);
// The package's own tank, 0..1.
void setFuelTank(eng::SceneObject& bus, float level);
// The chase camera on that object follows the bus.
void setChaseTarget(eng::SceneObject& camera, eng::SceneObject& bus);
// Distance and height of the chase camera on that object, and how far ahead of the bus it looks (m).
void setChaseCamera(eng::SceneObject& camera, float distance, float height, float lookAhead = 0.f);
// The package-wide automatic gearbox.
void setAutomaticGear(bool on);
// The stored control scheme: 0 buttons, 1 steering wheel, other tilt (the store's numbering).
void setMobileController(int stored);

}  // namespace vehicle
