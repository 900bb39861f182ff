// A waypoint track: the bus passes the waypoints (the track's children) in
// order; only the current one's detector can be passed, the following one is
// coloured as next. Passing the first starts the lap timer, passing the last
// completes the lap and keeps the best lap.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Collider;
}

class TrackManager : public eng::Component {
    ENG_COMPONENT(TrackManager)
public:
    using TrackManagerStatus = std::function<void()>;

    std::vector<eng::ObjRef> waypointArray;  // the track's children, in child order (filled at start)
    eng::Color inactiveWaypointColor{0.3f, 0.3f, 0.3f, 1.f};
    eng::Color nextWaypointColor{1.f, 0.8f, 0.f, 1.f};
    eng::Color activeWaypointColor{0.f, 1.f, 0.3f, 1.f};
    float lightRange = 10.f;
    float waypointSound = 0.2f;
    float bestLapTime = 999.f;  // seconds
    float lapTime = 0.f;        // seconds
    eng::Ref<eng::Text> bestLapTime_UI, lapTime_UI;
    eng::ObjectTemplate waypointTemplate;

    // Raised at each completed lap.
    inline static TrackManagerStatus onTrackManagerFinished;

    void awake() override;
    void start() override;

    // The bus passed the current waypoint's detector (the argument is not used).
    void PassedThroughThisPoint(eng::SceneObject* waypoint);
    void LightRangeUpdate();
    void WaypointSoundLevel();
    void OnePaintMethodToRuleThemAll() {}
    // An authoring aid: a new waypoint from the template as the track's last child.
    eng::SceneObject* CreateWaypoint();

    int currentWaypoint() const { return waypointCounter; }
    // "12.35 sec" for 12.345 s.
    static std::string lapText(float seconds);
    static void bind(eng::ClassBuilder<TrackManager>& b);

private:
    void ActivateNextWayPoint();
    void ActivateSecondNextWayPoint();
    void DeactivateWayPoint(eng::SceneObject& waypoint);
    void paint(eng::SceneObject& waypoint, eng::Color c);
    void LapTimerMethod();
    eng::Routine LapTimer();
    void passedOp() { PassedThroughThisPoint(nullptr); }
    void createOp() { CreateWaypoint(); }

    int waypointCounter = 0;
    eng::RoutineHandle lapRoutine_;
};

// On the "Detector" child of every waypoint: the player's bus passing it
// counts the waypoint as passed.
class WaypointDetector : public eng::Component {
    ENG_COMPONENT(WaypointDetector)
public:
    void awake() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void bind(eng::ClassBuilder<WaypointDetector>& b);

private:
    eng::Ref<TrackManager> track_;
    eng::Ref<eng::AudioSource> sound_;
};
