#pragma once

#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"

namespace eng {

// Press and release: runs the scene's bindings when a finger (or the mouse)
// goes down on the object's rectangle and again when that finger comes up,
// wherever it comes up. A horn sounds while it is held.
class PointerTrigger : public Component {
    ENG_COMPONENT(PointerTrigger)
public:
    SceneEvent<> onPointerDown;
    SceneEvent<> onPointerUp;

    // Whether a finger going down now presses it: active and enabled, reachable by the pointer, under no locked
    // canvas group, and the button on the same object (where there is one) interactable.
    bool canPress() const;
    // A finger went down on it: runs onPointerDown and holds; false, and nothing runs, when it cannot be pressed.
    bool pointerDown();
    // The finger that pressed it came up, on it or elsewhere: runs onPointerUp once, even when the trigger was
    // locked or hidden meanwhile; nothing when it was not held.
    void pointerUp();
    bool held() const { return held_; }

    // Where a touch on `hit` goes: the enabled trigger on it or on its nearest parent that has one; nullptr when none.
    static PointerTrigger* forTouchOn(SceneObject& hit);

    static void bind(ClassBuilder<PointerTrigger>& b);

private:
    void pointerDownOperation();
    bool held_ = false;
};

}  // namespace eng
