/*
 * Declares a light source as a scene component whose kind, colour, strength, reach and shadow mode
 * are plain fields with defaults, and gives both enums text names.
 */
#pragma once

#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LightType { Directional, Point, Spot };
ENG_ENUM_NAMES(LightType, {LightType::Directional, "directional"}, {LightType::Point, "point"},
               {LightType::Spot, "spot"})

enum class LightShadows { None, Hard, Soft };
// Each enum value is paired with its text here, so a new shadow mode needs its own pair.
ENG_ENUM_NAMES(LightShadows, {LightShadows::None, "none"}, {LightShadows::Hard, "hard"}, {LightShadows::Soft, "soft"})

// A light source.
class Light : public Component {
    ENG_COMPONENT(Light)
public:
    LightType lightType = LightType::Point;  // "type" names the component in scene files
    Color color{1.f};
    float intensity = 1.f;
    float range = 10.f;      // metres (point and spot lights)
    float spotAngle = 30.f;  // degrees
    LightShadows shadows = LightShadows::None;

    static void bind(ClassBuilder<Light>& b);
};

}  // namespace eng
