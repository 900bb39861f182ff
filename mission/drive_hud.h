// The driver's read-outs over a mission level: speed and gear, cash, fuel,
// passengers on board, and what to do next with the way and the distance to
// it (an arrow turned by where the goal lies from the bus's nose).
#pragma once

#include "platform/core/registry.h"
#include "mission/route_aids.h"
#include "platform/ui/text.h"

#include <string>
#include <vector>

class DriveHud : public eng::Component {
    ENG_COMPONENT(DriveHud)
public:
    eng::Ref<eng::Text> SpeedText;   // "42 km/h"
    eng::Ref<eng::Text> GearText;    // "R", "N", "D" or the manual gear's number
    eng::Ref<eng::Text> StatusText;  // cash, fuel and passengers
    eng::Ref<eng::Text> GoalText;    // the arrow, the goal and its distance
    eng::ObjRef StartEngineButton;   // shown only while the engine is off
    float refreshSeconds = 0.1f;     // read-outs are rewritten this often (game time), not every frame

    // What the read-outs say now, for checks and tests.
    std::string goal;    // e.g. "Pick up the passengers"
    float goalDistance = -1.f;  // metres to the goal; negative when there is none
    std::string arrow;   // one of the eight arrows, empty without a goal
    int onBoard = 0;     // passengers riding

    void start() override;
    void update() override;
    // Reads the level now and rewrites every read-out.
    void Refresh();
    // The on-screen gear buttons of a manual gearbox: down from first gear (or standing) selects reverse.
    void GearUp();
    void GearDown();

    // The arrow for a goal `degrees` to the right of straight ahead (negative: to the left).
    static const char* arrowFor(float degrees);
    // What a stop volume of the route asks the driver to do, by its name ("PickUp", "FuelStop2", ...).
    static std::string goalFor(const std::string& stopName);
    // How far along the road `route` (its points in order) lies the point of it nearest to `q`, in metres from its
    // first point. With a `hint` (the last answer; negative for none) a point between two legs of a winding road
    // stays on the leg it was on instead of jumping to the other.
    static float arcAlong(const std::vector<eng::Vec3>& route, eng::Vec3 q, float hint = -1.f);

    static void bind(eng::ClassBuilder<DriveHud>& b);

private:
    float untilRefresh_ = 0.f;
    std::vector<eng::Ref<NextStopMarker>> markers_;  // one per level of the scene, found once
    // The running level's route as last read, and where along it the bus was.
    eng::ObjRef routeOf_;
    std::vector<eng::Vec3> route_;
    float busArc_ = -1.f;
};
