#pragma once

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace eng {

// How a trigger zone shows: in a marker's colour (a stop, a checkpoint), not at all (a turn hint, a traffic
// sensor), or, with neither, as a faint box. The scene says which, so the renderer needs no list of tags.
class ZoneMarker : public Component {
    ENG_COMPONENT(ZoneMarker)
public:
    // Alpha 0: no marker.
    Color color{0.f};
    bool hidden = false;

    static void bind(ClassBuilder<ZoneMarker>& b) {
        b.field("color", &ZoneMarker::color).field("hidden", &ZoneMarker::hidden);
    }
};

}  // namespace eng
