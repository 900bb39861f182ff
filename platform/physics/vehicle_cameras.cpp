// The chase and orbit cameras of the vehicle package, and colours in the store.
#include "platform/core/engine.h"
#include "platform/media/input.h"
#include "platform/core/prefs.h"
#include "platform/physics/vehicle.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Places two cameras from their target's position in lateUpdate and stores colours as float lists.
// The chase camera eases toward a point behind the target's level heading and remembers which
// target it was placed for; the orbit camera turns drags into yaw and pitch and sits on a sphere
// around its target. Without a target neither one moves.
ENG_REGISTER(ChaseCamera)
ENG_REGISTER(OrbitCamera)

// ---------------------------------------------------------------- chase camera

void ChaseCamera::bind(ClassBuilder<ChaseCamera>& b) {
    b.field("target", &ChaseCamera::target)
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("lookHeight", &ChaseCamera::lookHeight)
        .field("lookAhead", &ChaseCamera::lookAhead)
        .field("smoothing", &ChaseCamera::smoothing)
        .op("Snap", &ChaseCamera::snap);
}

void ChaseCamera::snap() {
    // Clearing the flag makes the update below skip the smoothing.
    placed_ = false;
    lateUpdate();
}

void ChaseCamera::lateUpdate() {
    SceneObject* t = target.get();
    if (!t) return;
    // A new target is joined at once rather than flown to.
    if (!(placedFor_ == t)) placed_ = false;
    Vec3 ahead = t->transform.forward();
    ahead.y = 0.f;
    // With the target pointing almost straight up or down, the flattened direction is too short to
    // normalise, so the last heading stays.
    if (glm::length(ahead) > 1e-4f) heading_ = glm::normalize(ahead);
    const Vec3 base = t->transform.position();
    const Vec3 wanted = base - heading_ * distance + Vec3(0.f, height, 0.f);
    Vec3 place = wanted;
    if (placed_ && smoothing > 0.f) {
        // The exponential makes the lag independent of frame rate: at smoothing 6 and 1/60 s, k is
        // about 0.095 of the remaining way.
        const float k = 1.f - std::exp(-smoothing * engine().deltaTime());
        place = glm::mix(transform().position(), wanted, k);
    }
    transform().setPosition(place);
    transform().lookAt(base + heading_ * lookAhead + Vec3(0.f, lookHeight, 0.f));
    placed_ = true;
    placedFor_ = t->ref();
}

// ---------------------------------------------------------------- orbit camera

void OrbitCamera::bind(ClassBuilder<OrbitCamera>& b) {
    b.field("target", &OrbitCamera::target)
        .field("distance", &OrbitCamera::distance)
        .field("yaw", &OrbitCamera::yaw)
        .field("pitch", &OrbitCamera::pitch)
        .field("minPitch", &OrbitCamera::minPitch)
        .field("maxPitch", &OrbitCamera::maxPitch)
        .field("dragSpeed", &OrbitCamera::dragSpeed)
        .field("autoRotate", &OrbitCamera::autoRotate);
}

void OrbitCamera::lateUpdate() {
    SceneObject* t = target.get();
    if (!t) return;
    bool dragged = false;
    if (input::touchCount() > 0) {
        const input::Touch finger = input::touch(0);
        yaw += finger.deltaPosition.x * dragSpeed;
        pitch -= finger.deltaPosition.y * dragSpeed;
        dragged = true;
    } else if (input::mouseHeld(0) && !input::mousePressed(0)) {
        const Vec2 delta = input::mousePosition() - lastMouse_;
        yaw += delta.x * dragSpeed;
        pitch -= delta.y * dragSpeed;
        dragged = true;
    }
    lastMouse_ = input::mousePosition();
    if (!dragged && autoRotate != 0.f) yaw += autoRotate * engine().deltaTime();
    // fmod keeps the sign, so -370 becomes -10 and the view does not jump.
    yaw = std::fmod(yaw, 360.f);
    pitch = std::clamp(pitch, minPitch, maxPitch);
    const Quat turn = fromEuler(Vec3(pitch, yaw, 0.f));
    const Vec3 centre = t->transform.position();
    // At zero yaw and pitch the camera sits at -Z from the target, looking along +Z.
    transform().setPosition(centre + turn * Vec3(0.f, 0.f, -distance));
    transform().lookAt(centre);
}

// ---------------------------------------------------------------- colours

void saveColor(std::string_view key, Color c) { prefs().setFloats(key, {c.r, c.g, c.b, c.a}); }

Color loadColor(std::string_view key) {
    const std::vector<float> f = prefs().getFloats(key);
    // Checked before indexing, so a list of another length yields four zeros.
    if (f.size() != 4) return Color(0.f);
    return Color(f[0], f[1], f[2], f[3]);
}

}  // namespace eng
