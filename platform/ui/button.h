#pragma once

#include "platform/ui/selectable.h"
#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

// A push button: the scene's bindings, then the listeners added from code.
class Button : public Selectable {
    ENG_COMPONENT(Button)
public:
    SceneEvent<> onClick;

    // Adds a click listener from code; returns its id.
    int addListener(std::function<void()> f) { return onClick.addListener(std::move(f)); }
    // Removes the listeners added from code; the scene's bindings stay.
    void removeAllListeners() { onClick.removeAllListeners(); }
    // The player's click: runs the handlers and returns true only when the
    // button can be operated now.
    bool click();

    static void bind(ClassBuilder<Button>& b);

private:
    void clickOperation();
};

}  // namespace eng
