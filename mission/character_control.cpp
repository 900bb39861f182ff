/*
 * Splits the mouse between two objects: sideways movement turns the body, and with it the walking
 * direction, while vertical movement only tilts the child named "Camera". start looks up the
 * controller and that child once; if either is missing, the rest of update still runs.
 */
#include "mission/character_control.h"

#include "platform/media/input.h"

#include <algorithm>

ENG_REGISTER(CharacterControl)

void CharacterControl::bind(eng::ClassBuilder<CharacterControl>& b) {
    b.field("speed", &CharacterControl::speed).field("xRotation", &CharacterControl::xRotation);
}

void CharacterControl::start() {
    eng::input::setCursorLocked(true);
    controller_ = eng::Ref<eng::CharacterController>(object().getComponent<eng::CharacterController>());
    for (eng::SceneObject* c : object().children()) {
        if (c->name == "Camera") {
            view_ = c->ref();
            break;
        }
    }
}

void CharacterControl::onDisable() { eng::input::setCursorLocked(false); }

void CharacterControl::update() {
    const float mouseX = eng::input::axis("Mouse X");
    const float mouseY = eng::input::axis("Mouse Y");
    // The sum itself is not limited: at -100 the view shows -70, and the mouse has to bring back
    // 30 degrees before the view moves again.
    xRotation -= mouseY;
    if (eng::SceneObject* v = view_.get()) {
        v->transform.setLocalEulerAngles(eng::Vec3(std::clamp(xRotation, -kPitchLimit, kPitchLimit), 0.f, 0.f));
    }
    transform().rotate(eng::Vec3(0.f, mouseX, 0.f));

    eng::Vec3 direction = transform().right() * eng::input::axis("Horizontal") +
                          transform().forward() * eng::input::axis("Vertical");
    // Both axes at 1 give a length of about 1.41, which is cut to 1 so diagonals are no faster.
    // Shorter input keeps its length, and a zero vector is never normalized.
    if (glm::length(direction) > 1.f) direction = glm::normalize(direction);
    const float pace = eng::input::keyHeld("LeftShift") ? speed * kRunFactor : speed;
    if (eng::CharacterController* c = controller_.get()) c->simpleMove(direction * pace);
}
