#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// Base of the widgets the player operates.
class Selectable : public Component {
    ENG_COMPONENT(Selectable)
public:
    bool interactable = true;
    void setInteractable(bool on);

    // Its own flag and those of the enabled canvas groups above it.
    bool isInteractable() const;
    // Whether the player can operate it now (active, enabled, interactable, reachable).
    bool canInteract() const;

    static void bind(ClassBuilder<Selectable>& b);
};

}  // namespace eng
