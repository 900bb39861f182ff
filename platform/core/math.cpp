/*
 * Turns Euler degrees into rotations and back, and steps or blends values within bounds. Both
 * conversions rest on the order Y * X * Z, so changing one means changing the other.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

Quat fromEuler(Vec3 d) {
    const Vec3 r = glm::radians(d);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

static float wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    // A rounding error of -0.0001 has just become 359.9999; it reads as 0 instead.
    if (a >= 359.9995f) a = 0.f;
    return a;
}

Vec3 toEuler(Quat q) {
    // Inverse of Y * X * Z: read the angles off the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = std::clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = 90 or 270 degrees Y and Z turn about the same axis, so Z is taken as 0 and Y
        // carries the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // The zero test keeps 0 / 0 out of the step below when maxDelta is negative.
    if (len <= maxDelta || len == 0.f) return target;
    return current + d / len * maxDelta;
}

float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

}  // namespace eng
