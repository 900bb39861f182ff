#include "platform/core/scene_actions.h"

#include "platform/core/engine.h"

namespace eng {

void ActiveSwitch::Apply() {
    // Copies first: activating a panel may run hooks that change these lists.
    const std::vector<ObjRef> on = show;
    const std::vector<ObjRef> off = hide;
    for (const ObjRef& o : on) {
        if (o) o->setActive(true);
    }
    for (const ObjRef& o : off) {
        if (o) o->setActive(false);
    }
}

void ActiveSwitch::bind(ClassBuilder<ActiveSwitch>& b) {
    b.field("show", &ActiveSwitch::show).field("hide", &ActiveSwitch::hide).op("Apply", &ActiveSwitch::Apply);
}

ENG_REGISTER(ActiveSwitch)

}  // namespace eng
