#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// Base of the widgets that draw something in a colour.
class Graphic : public Component {
    ENG_COMPONENT(Graphic)
public:
    Color color{1.f};

    static void bind(ClassBuilder<Graphic>& b);
};

}  // namespace eng
