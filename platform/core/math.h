// Vector maths for the game: glm types under short names, and the
// conversions between Euler angles in degrees and rotations.
#pragma once

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Colour as red, green, blue, alpha in 0..1.
using Color = glm::vec4;

// Rotation from Euler angles in degrees, applied about Z, then X, then Y.
Quat fromEuler(Vec3 degrees);
// Euler angles in degrees (each 0..360) of a rotation.
Vec3 toEuler(Quat q);

inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

// Moves `current` towards `target` by at most `maxDelta`.
// a + b, held at the int limits instead of wrapping round (stored counters such as cash).
constexpr int saturatingAdd(int a, long long b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > 2147483647LL) return 2147483647;
    if (sum < -2147483648LL) return -2147483647 - 1;
    return static_cast<int>(sum);
}
// Whether a number is a whole number that an int holds.
constexpr bool fitsInt(double d) { return d >= -2147483648.0 && d <= 2147483647.0 && static_cast<double>(static_cast<long long>(d)) == d; }

float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Linear interpolation with t clamped to 0..1.
float lerp(float a, float b, float t);

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace eng
