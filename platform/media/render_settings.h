/*
 * Holds a scene's fog, sky and ambient light as plain values, used both for the running game's one
 * set and as a base of the component a scene carries. The member initialisers are the defaults.
 */
#pragma once

#include "platform/media/material.h"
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

enum class FogMode { Linear, Exponential, ExponentialSquared };
// A mode added to the enum needs its pair here to have a text name.
ENG_ENUM_NAMES(FogMode, {FogMode::Linear, "linear"}, {FogMode::Exponential, "exponential"},
               {FogMode::ExponentialSquared, "exponentialSquared"})

// The scene's fog, sky and ambient light.
struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
    std::shared_ptr<Material> skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.f};
};

}  // namespace eng
