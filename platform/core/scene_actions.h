// Small scene-wired actions that button bindings need and that belong to no
// component of the game: switching panels on and off (the scene loader is in
// platform/ui/scene_loader.h).
#pragma once

#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace eng {

// Shows and hides a set of objects in one call ("Apply"), so that one button
// binding moves the player from one panel to another.
class ActiveSwitch : public Component {
    ENG_COMPONENT(ActiveSwitch)
public:
    std::vector<ObjRef> show;  // activated by Apply
    std::vector<ObjRef> hide;  // deactivated by Apply, after `show`

    // Activates `show`, then deactivates `hide`; entries that are gone are skipped.
    void Apply();

    static void bind(ClassBuilder<ActiveSwitch>& b);
};

}  // namespace eng
