// Small steps on optional scene references: a reference the scene left empty
// means the step is skipped.
#pragma once

#include "platform/core/object.h"
#include "platform/ui/text.h"

#include <string>

namespace mission {

inline void setActive(const eng::ObjRef& o, bool on) {
    if (o) o->setActive(on);
}

inline void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}

}  // namespace mission
