// A view from above for judging a bay: while it is on, the camera on its object leaves the chase behind the bus
// and hangs high behind it, looking down and ahead, the bus's heading up the picture. The chase camera's own
// settings are left as they are; switching back hands the camera to it again.
#pragma once

#include "platform/core/registry.h"

class OverheadView : public eng::Component {
    ENG_COMPONENT(OverheadView)
public:
    eng::ObjRef target;   // the bus to watch; unset: the level's player bus
    float height = 38.f;  // m above the bus
    float back = 6.f;     // m behind it
    float pitch = 72.f;   // degrees below the horizon
    bool on = false;

    // The camera key and the view button: from the chase to above, or back.
    void Toggle();
    void lateUpdate() override;
    void onDisable() override;

    static void bind(eng::ClassBuilder<OverheadView>& b);

private:
    void place();
};
