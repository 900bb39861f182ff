#pragma once

#include "platform/ui/selectable.h"
#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// An on/off switch.
class Toggle : public Selectable {
    ENG_COMPONENT(Toggle)
public:
    SceneEvent<bool> onValueChanged;

    bool isOn() const { return on_; }
    // Notifies when the state changed.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { on_ = on; }
    // The player's click flips it; false unless it can be operated now.
    bool click();

    static void bind(ClassBuilder<Toggle>& b);

private:
    void clickOperation();
    bool on_ = false;
};

}  // namespace eng
