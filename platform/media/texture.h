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

// A picture on a material (a named asset).
struct Texture : AssetBase {
    int width = 0;  // pixels
    int height = 0;
};

}  // namespace eng
