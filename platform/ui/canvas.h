#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// The root of a widget tree; a disabled canvas hides everything under it.
class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    int sortingOrder = 0;  // higher draws on top

    static void bind(ClassBuilder<Canvas>& b);
};

}  // namespace eng
