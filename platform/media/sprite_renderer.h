#pragma once

#include "platform/media/sprite.h"
#include "platform/media/renderer.h"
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

// A renderer of a flat picture in the world.
class SpriteRenderer : public Renderer {
    ENG_COMPONENT(SpriteRenderer)
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1.f};

    static void bind(ClassBuilder<SpriteRenderer>& b);
};

}  // namespace eng
