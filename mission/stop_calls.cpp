#include "mission/stop_calls.h"

#include "platform/object.h"
#include "platform/registry.h"

#include <string>

namespace stopcalls {
namespace {

// The animators, tweens and passenger figures are reached by their registered
// names, so that a scene without them (or a build without those kinds) simply
// skips the step, as for any missing optional reference.
void call(eng::SceneObject& o, std::string_view type, std::string_view op, const eng::Value& arg = {}) {
    eng::Component* c = o.getComponent(type);
    if (!c || !c->classInfo().operation(op)) return;
    eng::callOperation(*c, op, arg);
}

}  // namespace

void playState(eng::SceneObject& o, std::string_view state) { call(o, "Animator", "Play", eng::Value(std::string(state))); }

void playTween(eng::SceneObject& o) { call(o, "TweenAnimation", "Play"); }

void startMovement(eng::SceneObject& passenger) { call(passenger, "PassengerBehavior", "StartMovement"); }

void startReverse(eng::SceneObject& passenger) { call(passenger, "PassengerBehavior", "StartReverse"); }

void passengerOperation(eng::Component& gameManager, std::string_view op) {
    if (gameManager.classInfo().operation(op)) eng::callOperation(gameManager, op);
}

}  // namespace stopcalls
