// What the stops and penalties ask of the passenger figures, the animators and
// the chase camera's tween animation, in one place.
#pragma once

#include <string_view>

namespace eng {
class Component;
class SceneObject;
}  // namespace eng

namespace stopcalls {

// Plays an animation state on the object's animator; an object without one is skipped.
void playState(eng::SceneObject& o, std::string_view state);
// Plays the tween animation attached to the object; an object without one is skipped.
void playTween(eng::SceneObject& o);
// A passenger figure walks its path to the bus door, or back away from the bus.
void startMovement(eng::SceneObject& passenger);
void startReverse(eng::SceneObject& passenger);
// One of the level controller's passenger operations ("PassengerTalkInBus",
// "PassengerAngryTexts", "PassengerBoarding"); skipped while the controller has none of that name.
void passengerOperation(eng::Component& gameManager, std::string_view op);

}  // namespace stopcalls
