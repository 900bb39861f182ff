#pragma once

#include "platform/ui/graphic.h"
#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// A text label. The text may carry the markup <b>, <i>, <size=N> and
// <color=...> with their closing tags.
class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;
    bool richText = true;  // false: markup is shown as written

    void setText(std::string t) { text = std::move(t); }
    // The text as the player reads it: markup removed when richText is on.
    std::string plainText() const;

    static void bind(ClassBuilder<Text>& b);
};

}  // namespace eng
