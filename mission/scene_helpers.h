// Small steps on optional scene references: a reference the scene left empty
// means the step is skipped.
#pragma once

#include "platform/ui/scene_refs.h"

namespace mission {

using eng::setActive;
using eng::setText;

}  // namespace mission
