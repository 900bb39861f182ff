#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// Where a widget sits inside its parent rectangle (pixels).
class RectTransform : public Component {
    ENG_COMPONENT(RectTransform)
public:
    Vec2 anchoredPosition{0.f};  // pivot offset from the anchors
    Vec2 sizeDelta{100.f, 100.f};
    Vec2 anchorMin{0.5f};        // 0..1 of the parent rectangle
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};

    // Size in pixels: the parent rectangle's span between the anchors plus
    // sizeDelta; a widget with no rectangle above it spans the screen.
    Vec2 rectSize() const;

    static void bind(ClassBuilder<RectTransform>& b);
};

}  // namespace eng
