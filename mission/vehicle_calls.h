// What the mission code asks of the vehicle package, in one place.
#pragma once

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
// Distance and height of the chase camera on that object.
void setChaseCamera(eng::SceneObject& camera, float distance, float height);
// The package-wide automatic gearbox.
void setAutomaticGear(bool on);
// The stored control scheme: 0 buttons, 1 steering wheel, other tilt (the store's numbering).
void setMobileController(int stored);

}  // namespace vehicle
