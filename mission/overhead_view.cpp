/*
 * Switches the camera between the chase and a view from above. Toggle keeps the chase component
 * and this view from driving the camera together, and while the view is on lateUpdate recomputes
 * the pose from the bus each frame. Disabling the component hands the camera back to the chase.
 */
#include "mission/overhead_view.h"

#include "mission/game_manager.h"
#include "platform/core/engine.h"
#include "platform/physics/vehicle.h"

#include <cmath>

ENG_REGISTER(OverheadView)

void OverheadView::bind(eng::ClassBuilder<OverheadView>& b) {
    b.field("target", &OverheadView::target)
        .field("height", &OverheadView::height)
        .field("back", &OverheadView::back)
        .field("pitch", &OverheadView::pitch)
        .field("on", &OverheadView::on)
        .op("Toggle", &OverheadView::Toggle);
}

void OverheadView::Toggle() {
    on = !on;
    if (auto* chase = object().getComponent<eng::ChaseCamera>()) {
        chase->setEnabled(!on);
        // Puts the chase camera straight into its place, so it does not travel down from the high
        // view.
        if (!on) chase->snap();
    }
    // Places the camera at once, without waiting for the next lateUpdate.
    if (on) place();
}

void OverheadView::onDisable() {
    // A level that starts again finds the chase, not a view left on.
    if (!on) return;
    on = false;
    if (auto* chase = object().getComponent<eng::ChaseCamera>()) chase->setEnabled(true);
}

void OverheadView::lateUpdate() {
    if (on) place();
}

void OverheadView::place() {
    eng::SceneObject* bus = target.get();
    if (!bus) {
        if (GameManager* gm = GameManager::Instance.get()) bus = gm->Player.get();
    }
    if (!bus) return;
    eng::Vec3 heading = bus->transform.forward();
    heading.y = 0.f;
    // Only the level part of the heading counts. A bus pointing straight up or down leaves almost
    // none, and normalizing that would divide by nearly zero, so world z is used.
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : eng::Vec3(0.f, 0.f, 1.f);
    const eng::Vec3 base = bus->transform.position();
    // With the bus at the origin heading along z, the defaults put the eye at (0, 38, -6).
    const eng::Vec3 eye = base - heading * back + eng::Vec3(0.f, height, 0.f);
    const float down = glm::radians(pitch);
    // At 72 degrees this is about 0.31 ahead and 0.95 down, so the view centre meets the bus's
    // level about 12.3 m ahead of the eye, some 6.3 m in front of the bus.
    const eng::Vec3 look = heading * std::cos(down) - eng::Vec3(0.f, std::sin(down), 0.f);
    transform().setPosition(eye);
    // The heading serves as the up direction, which stays usable even at a pitch of 90, where
    // world up would lie along the view.
    transform().lookAt(eye + look, heading);
}
