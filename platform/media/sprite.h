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

// A picture for UI images and sprite renderers (a named asset).
struct Sprite : AssetBase {
    Vec2 size{0.f};  // pixels
};

}  // namespace eng
