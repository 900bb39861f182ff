/*
 * Runs a closed loop of waypoints and times the laps driven through it. A detector finds the track
 * by name, recognises the bus and calls PassedThroughThisPoint, which closes the current waypoint,
 * advances waypointCounter, updates the lap timer and opens the next one. The counter is the
 * shared state: the lap logic and the activation both read it after it has moved, so that order
 * must stay.
 */
#include "mission/track_manager.h"

#include "mission/player_tag.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/media/render.h"
#include "platform/core/time.h"

#include <cstdio>

ENG_REGISTER(TrackManager)
ENG_REGISTER(WaypointDetector)

namespace {

// Looks at direct children only and returns the first match, or nullptr. The waypoint parts are
// found by these exact names, so renaming a child in the scene silently switches its step off.
eng::SceneObject* childNamed(eng::SceneObject& o, std::string_view name) {
    for (eng::SceneObject* c : o.children()) {
        if (c->name == name) return c;
    }
    return nullptr;
}

void setDetector(eng::SceneObject& waypoint, bool on) {
    if (eng::SceneObject* d = childNamed(waypoint, "Detector")) d->setActive(on);
}

}  // namespace

void TrackManager::bind(eng::ClassBuilder<TrackManager>& b) {
    b.field("waypointCounter", &TrackManager::waypointCounter)
        .readOnly()
        .field("waypointArray", &TrackManager::waypointArray)
        .readOnly()
        .field("inactiveWaypointColor", &TrackManager::inactiveWaypointColor)
        .field("nextWaypointColor", &TrackManager::nextWaypointColor)
        .field("activeWaypointColor", &TrackManager::activeWaypointColor)
        .field("lightRange", &TrackManager::lightRange)
        .field("waypointSound", &TrackManager::waypointSound)
        .field("bestLapTime", &TrackManager::bestLapTime)
        .field("lapTime", &TrackManager::lapTime)
        .field("bestLapTime_UI", &TrackManager::bestLapTime_UI)
        .field("lapTime_UI", &TrackManager::lapTime_UI)
        .field("waypointTemplate", &TrackManager::waypointTemplate)
        .op("PassedThroughThisPoint", &TrackManager::passedOp)
        .op("LightRangeUpdate", &TrackManager::LightRangeUpdate)
        .op("WaypointSoundLevel", &TrackManager::WaypointSoundLevel)
        .op("OnePaintMethodToRuleThemAll", &TrackManager::OnePaintMethodToRuleThemAll)
        .op("CreateWaypoint", &TrackManager::createOp);
}

// snprintf cuts a longer number to the buffer and still ends the string. The starting best of 999
// reads "999.00 sec".
std::string TrackManager::lapText(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f sec", static_cast<double>(seconds));
    return buf;
}

// A track without children has nothing to pass, so it switches its own object off.
void TrackManager::awake() {
    if (object().childCount() == 0) object().setActive(false);
}

// Every detector goes off before the current one is opened, whatever the scene had left on.
// Waypoints beyond the first two keep their scene colours until their turn comes.
void TrackManager::start() {
    waypointArray.clear();
    for (eng::SceneObject* c : object().children()) waypointArray.push_back(c->ref());
    for (const eng::ObjRef& w : waypointArray) {
        if (w) setDetector(*w, false);
    }
    ActivateNextWayPoint();
}

void TrackManager::paint(eng::SceneObject& waypoint, eng::Color c) {
    if (eng::SceneObject* pipes = childNamed(waypoint, "NeonPipes")) {
        if (auto* r = pipes->getComponent<eng::Renderer>()) {
            const std::shared_ptr<eng::Material> m = r->material();
            m->setColor("_Color", c);
            m->setColor("_EmissionColor", c);
        }
    }
    if (eng::SceneObject* lights = childNamed(waypoint, "lights")) {
        for (eng::SceneObject* l : lights->children()) {
            if (auto* light = l->getComponent<eng::Light>()) light->color = c;
        }
    }
}

// Opens the waypoint waypointCounter already points at, so the counter must be moved before this
// call.
void TrackManager::ActivateNextWayPoint() {
    if (waypointArray.empty()) return;
    if (eng::SceneObject* w = waypointArray[static_cast<size_t>(waypointCounter)].get()) {
        setDetector(*w, true);
        paint(*w, activeWaypointColor);
    }
    ActivateSecondNextWayPoint();
}

void TrackManager::ActivateSecondNextWayPoint() {
    const int count = static_cast<int>(waypointArray.size());
    // The last waypoint is followed by the first: with four waypoints, counter 3 gives next 0.
    const int next = waypointCounter + 1 < count ? waypointCounter + 1 : 0;
    // On a one-waypoint track the following waypoint is the current one, which stays passable.
    if (next == waypointCounter) return;
    if (eng::SceneObject* w = waypointArray[static_cast<size_t>(next)].get()) {
        setDetector(*w, false);
        paint(*w, nextWaypointColor);
    }
}

void TrackManager::DeactivateWayPoint(eng::SceneObject& waypoint) {
    setDetector(waypoint, false);
    paint(waypoint, inactiveWaypointColor);
}

// The old waypoint is closed while the counter still points at it. With three waypoints the
// counter runs 0, 1, 2, 0: the step to 1 starts the timer and the step back to 0 ends the lap.
void TrackManager::PassedThroughThisPoint(eng::SceneObject*) {
    if (waypointArray.empty()) return;
    if (eng::SceneObject* w = waypointArray[static_cast<size_t>(waypointCounter)].get()) DeactivateWayPoint(*w);
    waypointCounter = waypointCounter + 1 < static_cast<int>(waypointArray.size()) ? waypointCounter + 1 : 0;
    LapTimerMethod();
    ActivateNextWayPoint();
}

void TrackManager::LapTimerMethod() {
    if (waypointCounter == 1) {
        // The old timer is stopped first, as two running at once would both add to lapTime.
        stopRoutine(lapRoutine_);
        lapRoutine_ = startRoutine(LapTimer(), "LapTimer");
    } else if (waypointCounter == 0) {
        // The callback runs before the best time is compared, so a listener reading bestLapTime
        // here still sees the earlier best.
        if (onTrackManagerFinished) onTrackManagerFinished();
        stopRoutine(lapRoutine_);
        if (lapTime < bestLapTime) {
            bestLapTime = lapTime;
            if (bestLapTime_UI) bestLapTime_UI->setText(lapText(bestLapTime));
        }
    }
}

// Never ends by itself: LapTimerMethod has to stop it. Stopping leaves lapTime as it was, so the
// finished lap can be compared and stays on show until the next lap resets it.
eng::Routine TrackManager::LapTimer() {
    lapTime = 0.f;
    for (;;) {
        co_await eng::EndOfFrame{};
        lapTime += eng::time::deltaTime();
        if (lapTime_UI) lapTime_UI->setText(lapText(lapTime));
    }
}

// A changed lightRange reaches the lights only through this call. It covers the waypoints
// collected in waypointArray at start.
void TrackManager::LightRangeUpdate() {
    for (const eng::ObjRef& w : waypointArray) {
        eng::SceneObject* lights = w ? childNamed(*w, "lights") : nullptr;
        if (!lights) continue;
        for (eng::SceneObject* l : lights->children()) {
            if (auto* light = l->getComponent<eng::Light>()) light->range = lightRange;
        }
    }
}

void TrackManager::WaypointSoundLevel() {
    for (const eng::ObjRef& w : waypointArray) {
        eng::SceneObject* s = w ? childNamed(*w, "sound") : nullptr;
        if (!s) continue;
        if (auto* audio = s->getComponent<eng::AudioSource>()) audio->setVolume(waypointSound);
    }
}

// Returns nullptr without a template or when nothing was created. The new waypoint is not entered
// in waypointArray here; start() picks it up as a child.
eng::SceneObject* TrackManager::CreateWaypoint() {
    if (!waypointTemplate) return nullptr;
    eng::SceneObject* w = eng::engine().instantiate(waypointTemplate, &object());
    if (!w) return nullptr;
    w->transform.setLocalRotation(eng::Quat(1.f, 0.f, 0.f, 0.f));
    w->transform.setLocalScale(eng::Vec3(1.f));
    w->transform.setLocalPosition(eng::Vec3(0.f));
    return w;
}

// ---- the detector ----

void WaypointDetector::bind(eng::ClassBuilder<WaypointDetector>& b) { (void)b; }

void WaypointDetector::awake() {
    if (eng::SceneObject* t = eng::engine().find("TrackManager")) {
        track_ = eng::Ref<TrackManager>(t->getComponent<TrackManager>());
    }
    if (eng::SceneObject* waypoint = object().parent()) {
        if (eng::SceneObject* s = childNamed(*waypoint, "sound")) {
            sound_ = eng::Ref<eng::AudioSource>(s->getComponent<eng::AudioSource>());
        }
    }
    // Made a trigger so that the bus drives through it and onTriggerEnter gets the contact.
    if (auto* c = object().getComponent<eng::Collider>()) c->setTrigger(true);
}

void WaypointDetector::onTriggerEnter(eng::Collider& other) {
    // The bus's colliders sit on child objects, and the buses themselves under a holder object: any object
    // above the collider tagged "Player" makes it the bus.
    bool player = false;
    // Climbs from the collider to the root and stops at the first tagged object. This reaches
    // further than actors::isPlayer, which does not look at the parents.
    for (eng::SceneObject* o = &other.object(); o && !player; o = o->parent()) player = o->compareTag(actors::kPlayerTag);
    if (!player) return;
    if (eng::AudioSource* s = sound_.get()) s->play();
    if (TrackManager* t = track_.get()) t->PassedThroughThisPoint(object().parent());
}
