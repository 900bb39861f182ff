// Small steps on optional scene references: a reference the scene left empty means the step is skipped.
#pragma once

#include "platform/core/object.h"
#include "platform/ui/text.h"

#include <string>

namespace eng {

inline void setActive(const ObjRef& o, bool on) {
    if (o) o->setActive(on);
}

inline void setText(const Ref<Text>& t, std::string s) {
    if (t) t->setText(std::move(s));
}

}  // namespace eng
