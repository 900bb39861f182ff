#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// Fades and locks a whole subtree of widgets.
class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    bool interactable = true;
    bool blocksRaycasts = true;  // false: clicks pass through to what lies behind
    bool ignoreParentGroups = false;

    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void setAlpha(float a);

    static void bind(ClassBuilder<CanvasGroup>& b);

private:
    float alpha_ = 1.f;
};

}  // namespace eng
