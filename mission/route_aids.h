// Content helpers of the mission levels' route aids and flying sections.
//
// `NextStopMarker` sits on a level's "Destination" marker and keeps it on the
// next stop still to be served, so that the navigation line leads the player
// from stop to stop. `FlySection` sits on a level's take-off volume ("FlyON"):
// the bus entering it starts the flying cutscene and shows the flying bus;
// the cutscene's end hands the flight over (the road bus waits, hidden, at
// the place it comes back to after the flight).
#pragma once

#include "platform/core/registry.h"

#include <vector>

namespace eng {
class Collider;
}

class NextStopMarker : public eng::Component {
    ENG_COMPONENT(NextStopMarker)
public:
    std::vector<eng::ObjRef> stops;  // the level's stop volumes in route order

    void update() override;
    static void bind(eng::ClassBuilder<NextStopMarker>& b);

private:
    eng::ObjRef current_;
};

class FlySection : public eng::Component {
    ENG_COMPONENT(FlySection)
public:
    eng::ObjRef FlyCutscene;  // the flying cutscene (becomes the level controller's CurrentCutscene)
    eng::ObjRef FlyBus;       // shown as the cutscene starts, so that its take-off is part of it
    eng::ObjRef FlyCamera;    // the flight's camera, shown when the flight starts
    eng::ObjRef RoadBusBack;  // where the road bus stands when it comes back
    bool started = false;

    void onTriggerEnter(eng::Collider& other) override;
    // The cutscene's last signal, after CutsceneScript.AfterCutsceneFLy.
    void TakeOver();

    static void bind(eng::ClassBuilder<FlySection>& b);
};
