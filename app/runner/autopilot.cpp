/*
 * Turns the position of the player's vehicle into control inputs, once per physics step.
 * physicsStep() picks one driver in a fixed order: slalom, flying bus, chase, then the road bus.
 * For the road bus, learnRoute() flattens the level's route into points with running distances and
 * places the stops on it. drive() then projects the bus on that line, steers at a point ahead and
 * takes the lowest of several speed limits. Results are kept as advice, and reach the vehicle
 * itself only when the bot is not advisory. forget() drops what was learned, so it must run before
 * another level is used.
 */
#include "app/runner/autopilot.h"

#include "mission/drone_movement.h"
#include "mission/game_manager.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"
#include "state/mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace runner {
namespace {

// The volumes where a stop holds the bus.
bool isStopTag(std::string_view t) {
    // Tags are compared exactly; a volume whose tag is not listed gets no braking from drive().
    return t == "ParkingPoint" || t == "Point1" || t == "FuelPoint" || t == "WashPoint" || t == "WorkshopPoint" ||
           t == "FinalPoint" || t == "Parked" || t == "FlyON";
}

// Whether a stop is active is not asked here, because that can change during play; drive() asks it
// at each step.
void collectStops(eng::SceneObject& o, std::vector<eng::SceneObject*>& out) {
    if (isStopTag(o.tag)) out.push_back(&o);
    for (eng::SceneObject* c : o.children()) collectStops(*c, out);
}

// The level object the player drives now, for the mode chosen in the menu.
eng::SceneObject* currentLevel(GameManager& gm) {
    // Every mode but Parking, Offroad included, takes its level from LevelsCity.
    const bool parking = modes::current() == Mode::Parking;
    std::vector<eng::ObjRef>& list = parking ? gm.LevelsParking : gm.LevelsCity;
    // An index outside the list yields null, as does an inactive level below, and physicsStep()
    // then reports "no level".
    if (handover::LevelIndex < 0 || static_cast<size_t>(handover::LevelIndex) >= list.size()) return nullptr;
    eng::SceneObject* level = list[static_cast<size_t>(handover::LevelIndex)].get();
    return level && level->activeInHierarchy() ? level : nullptr;
}

// Dropping the height makes route distances and angles plain ground measures, so slopes and
// origins at different heights do not count.
eng::Vec3 flat(eng::Vec3 v) { return eng::Vec3(v.x, 0.f, v.z); }

}  // namespace

Autopilot& Autopilot::get() {
    static Autopilot bot;
    return bot;
}

const char* Autopilot::stateName(State s) {
    switch (s) {
        case State::Off: return "off";
        case State::NoLevel: return "no level";
        case State::Waiting: return "waiting";
        case State::Driving: return "driving";
        case State::Arrived: return "arrived";
        case State::Flying: return "flying";
    }
    return "?";
}

void Autopilot::setEnabled(bool on) {
    // A repeated call must change nothing: it would otherwise throw away the route in use.
    if (on == enabled_) return;
    enabled_ = on;
    if (on) {
        if (!registered_) eng::engine().addService(this, eng::ServiceOrder::Tools);
        registered_ = true;
        forget();
        enter(State::NoLevel);
        return;
    }
    // The controls are released while bus_ still points at the bus; forget() below clears it.
    if (eng::SceneObject* bus = bus_.get()) {
        if (auto* car = bus->getComponent<eng::CarController>()) handsOff(*car);
    }
    holdChaseTurn(0);
    if (registered_) eng::engine().removeService(this);
    registered_ = false;
    forget();
    // Set directly, not through enter(), so switching off writes no log line.
    state_ = State::Off;
}

// The axle measures are kept, but clearing bus_ makes physicsStep() measure them again for the
// next bus.
void Autopilot::forget() {
    holdChaseTurn(0);
    level_.reset();
    routeKnown_ = false;
    bus_.reset();
    route_.clear();
    along_.clear();
    stops_.clear();
    segment_ = 0;
    progress_ = 0.f;
    nextStop_ = -1.f;
    worstOffset_ = 0.f;
}

void Autopilot::enter(State s) {
    // The drivers call this at every step, so only a change of state may reach the log.
    if (s == state_) return;
    state_ = s;
    std::string line = std::string("autopilot: ") + stateName(s);
    // along_ has as many entries as route_, so a route that is not empty makes along_.back()
    // valid.
    if (eng::SceneObject* bus = bus_.get(); bus && !route_.empty()) {
        const eng::Vec3 p = bus->transform.position();
        char where[96];
        std::snprintf(where, sizeof where, " at %.1f m of %.1f (%.1f, %.1f)", progress_, along_.back(), p.x, p.z);
        line += where;
    }
    eng::log::info(line);
}

void Autopilot::handsOff(eng::CarController& car) {
    advice_ = Advice{};
    if (advisory) return;
    car.throttleInput = 0.f;
    car.steerInput = 0.f;
}

// The advice is stored in both modes; in advisory mode the car's inputs stay untouched.
void Autopilot::apply(eng::CarController& car, const Advice& a) {
    advice_ = a;
    if (advisory) return;
    car.throttleInput = a.throttle;
    car.brakeInput = a.brake;
    car.steerInput = a.steer;
}

bool Autopilot::learnRoute(eng::SceneObject& level) {
    forget();
    // A level is looked at once, so that one without a route is a single warning.
    level_ = level.ref();
    eng::SceneObject* route = level.find("Route");
    // Two points make the one segment that project() needs, and pointAt() reads the last two to go
    // on past the end.
    if (!route || route->childCount() < 2) {
        eng::log::warning("autopilot: the level \"" + level.path() + "\" has no Route with two points or more");
        return false;
    }
    for (eng::SceneObject* p : route->children()) route_.push_back(flat(p->transform.position()));
    along_.assign(route_.size(), 0.f);
    // Running sum: legs of 30 m and 20 m give 0, 30, 50. It must be complete before project() is
    // called for the stops.
    for (size_t i = 1; i < route_.size(); ++i) along_[i] = along_[i - 1] + glm::distance(route_[i - 1], route_[i]);
    std::vector<eng::SceneObject*> found;
    collectStops(level, found);
    for (eng::SceneObject* o : found) {
        Stop s;
        s.object = o->ref();
        s.at = project(flat(o->transform.position()), 0, static_cast<int>(route_.size()) - 1, nullptr);
        stops_.push_back(s);
    }
    // drive() takes the first stop that fits, which is the nearest one only in this order.
    std::sort(stops_.begin(), stops_.end(), [](const Stop& a, const Stop& b) { return a.at < b.at; });
    routeKnown_ = true;
    return true;
}

// Tries the segments from `from` up to, but not including, point `to`, and keeps the closest; on a
// tie the earlier one wins. On a 20 m segment starting at 10 m, a point beside its first quarter
// has t = 0.25 and gives 15 m.
float Autopilot::project(eng::Vec3 p, int from, int to, int* segment) const {
    float best = 1e30f;
    float at = 0.f;
    int bestSeg = from;
    from = std::max(0, from);
    to = std::min(to, static_cast<int>(route_.size()) - 1);
    for (int i = from; i < to; ++i) {
        const eng::Vec3 a = route_[static_cast<size_t>(i)];
        const eng::Vec3 b = route_[static_cast<size_t>(i) + 1];
        const eng::Vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Two equal points in a row make a segment of no length; t = 0 avoids dividing by zero.
        const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        const float d = glm::distance(p, a + ab * t);
        if (d < best) {
            best = d;
            bestSeg = i;
            at = along_[static_cast<size_t>(i)] + t * std::sqrt(len2);
        }
    }
    if (segment) *segment = bestSeg;
    return at;
}

eng::Vec3 Autopilot::pointAt(float s) const {
    if (s <= 0.f) return route_.front();
    for (size_t i = 1; i < route_.size(); ++i) {
        // The first point at or beyond s ends the segment wanted. With distances 0, 30, 50 and s =
        // 40, that is the third point, and t = 0.5.
        if (s <= along_[i]) {
            const float len = along_[i] - along_[i - 1];
            const float t = len > 0.f ? (s - along_[i - 1]) / len : 0.f;
            return glm::mix(route_[i - 1], route_[i], t);
        }
    }
    // Past the end the route goes on straight.
    const eng::Vec3 dir = glm::normalize(route_.back() - route_[route_.size() - 2]);
    // This keeps the steering target ahead of the bus when the look-ahead reaches over the route's
    // end.
    return route_.back() + dir * (s - along_.back());
}

// The largest turn of the route per metre between two distances along it (radians per metre).
float Autopilot::headingChange(float from, float to) const {
    float worst = 0.f;
    const float step = 4.f;
    for (float s = from; s < to; s += step) {
        // Compares two neighbouring 4 m chords. A right-angled corner exactly at b gives 1.57 / 4,
        // about 0.39 radians per metre.
        const eng::Vec3 a = pointAt(s), b = pointAt(s + step), c = pointAt(s + 2 * step);
        const eng::Vec3 u = b - a, v = c - b;
        if (glm::length(u) < 1e-3f || glm::length(v) < 1e-3f) continue;
        // Rounding can push the product of two unit vectors just past 1, where acos gives NaN.
        const float cosine = std::clamp(glm::dot(glm::normalize(u), glm::normalize(v)), -1.f, 1.f);
        worst = std::max(worst, std::acos(cosine) / step);
    }
    return worst;
}

void Autopilot::physicsStep(float) {
    if (!enabled_) return;
    if (driveSlalom()) return;
    // A flying bus in the air has the controls, whatever the road bus is doing.
    if (DroneMovement* drone = DroneMovement::Flying.get(); drone && drone->isActiveAndEnabled()) {
        fly(*drone);
        return;
    }
    GameManager* gm = GameManager::Instance.get();
    eng::SceneObject* bus = gm ? gm->Player.get() : nullptr;
    eng::SceneObject* level = gm ? currentLevel(*gm) : nullptr;
    auto* car = bus ? bus->getComponent<eng::CarController>() : nullptr;
    auto* body = bus ? bus->getComponent<eng::Rigidbody>() : nullptr;
    // The chase is tried only in a scene without a GameManager.
    if (!gm && driveChase()) return;
    if (!gm || !level || !car || !body) {
        enter(State::NoLevel);
        return;
    }
    // Learning a new level also clears bus_, so the axles are measured again further down in this
    // same step.
    if (!(level_ == level)) learnRoute(*level);
    if (!routeKnown_) {
        enter(State::NoLevel);
        return;
    }
    if (!(bus_ == bus)) {
        bus_ = bus->ref();
        // The wheels say where the axles are: the front ones steer, the back ones are the turning centre.
        float front = -1e9f, rear = 1e9f;
        for (const eng::ObjRef& w : car->wheels) {
            if (!w) continue;
            // Distance of the wheel ahead of the bus's origin; wheels at 3.8 and -3.2 give a
            // wheelbase of 7 m and a rear axle at -3.2 m.
            const float z = glm::dot(w->transform.position() - bus->transform.position(), bus->transform.forward());
            front = std::max(front, z);
            rear = std::min(rear, z);
        }
        // False without wheels or with a single axle; the earlier values then stay, so the
        // wheelbase never becomes zero.
        if (front > rear) {
            wheelbase_ = front - rear;
            rearAxle_ = rear;
        }
    }
    drive(*gm, *bus, *car, *body);
}

void Autopilot::drive(GameManager& gm, eng::SceneObject& bus, eng::CarController& car, eng::Rigidbody& body) {
    // A stop holds the bus with its drag, or the controls are away: hands off, as a player's would be.
    const bool controlsAway = !bus.activeInHierarchy() || !gm.RigCanvas || !gm.RigCanvas->activeInHierarchy() ||
                              (gm.Controllerbtns && gm.Controllerbtns->transform.localScale().x == 0.f);
    if (controlsAway || body.drag() > 1.f) {
        // Released once, on entering the wait, so later steps leave the inputs alone.
        if (state_ != State::Waiting) handsOff(car);
        enter(State::Waiting);
        return;
    }
    Advice hands;
    hands.speed = car.forwardSpeedKmh() / 3.6f;
    if (!car.engineRunning()) {
        hands.startEngine = true;
        // What the cabin's start button does; the player bot presses the key instead.
        if (!advisory) gm.StartEngine();
    }
    if (!eng::VehiclePackage::automaticGear && car.gear() < 1) {
        hands.gearUp = true;
        if (!advisory) car.GearUp();
    }

    const eng::Vec3 pos = flat(bus.transform.position());
    // The tiny x keeps normalize() from a zero vector when the bus points straight up or down.
    const eng::Vec3 fwd = glm::normalize(flat(bus.transform.forward()) + eng::Vec3(1e-6f, 0.f, 0.f));
    const int last = static_cast<int>(route_.size()) - 1;
    int seg = segment_;
    // Searches from the current segment to three further on, so the bus cannot be placed on an
    // earlier segment or jump to a distant part of the route that passes nearby.
    progress_ = project(pos, segment_, std::min(last, segment_ + 4), &seg);
    segment_ = seg;
    const float speed = car.forwardSpeedKmh() / 3.6f;
    worstOffset_ = std::max(worstOffset_, glm::distance(pos, pointAt(progress_)));

    // Steering: pure pursuit of a point ahead on the route, from the rear axle.
    const float lookAhead = std::clamp(5.f + 0.8f * std::fabs(speed), 6.f, 16.f);
    const eng::Vec3 rearAxle = pos + fwd * rearAxle_;
    const eng::Vec3 target = pointAt(progress_ + lookAhead + std::max(0.f, -rearAxle_) * 0.5f);
    const eng::Vec3 toTarget = target - rearAxle;
    const eng::Vec3 right(fwd.z, 0.f, -fwd.x);
    const float alpha = std::atan2(glm::dot(toTarget, right), glm::dot(toTarget, fwd));
    const float reach = std::max(1.f, glm::length(toTarget));
    // Wheel angle for the arc through the target: wheelbase 7 m, alpha 0.2 and reach 13 m give
    // about 0.21 radians, or 0.4 of the lock when steerAngle is 30 degrees.
    const float wheelAngle = std::atan2(2.f * wheelbase_ * std::sin(alpha), reach);
    const float maxAngle = glm::radians(std::max(1.f, car.steerAngle));
    hands.steer = std::clamp(wheelAngle / maxAngle, -1.f, 1.f);

    // Speed: the cruise of the level's kind, less in bends, down to a crawl into the next stop.
    const bool parking = modes::current() == Mode::Parking;
    float wanted = parking ? cruiseParking : modes::current() == Mode::Offroad ? cruiseOffroad : cruiseCity;
    wanted = std::min(wanted, car.topSpeed / 3.6f * 0.9f);
    // Looks 10 m plus the braking distance ahead, to slow before the bend: 41 m at 10 m/s with
    // braking at 1.6.
    const float bend = headingChange(progress_, progress_ + 10.f + speed * speed / (2.f * braking));
    // Lateral acceleration is speed squared times the turn per metre, so 2.2 allowed and a bend of
    // 0.022 give 10 m/s. Sharp corners stop at 3 m/s.
    if (bend > 1e-4f) wanted = std::min(wanted, std::max(3.f, std::sqrt(lateral / bend)));
    nextStop_ = -1.f;
    for (const Stop& s : stops_) {
        eng::SceneObject* o = s.object.get();
        // An inactive stop is passed over, and so is one the bus has left more than stopMargin
        // behind.
        if (o && o->activeInHierarchy() && s.at > progress_ - stopMargin) {
            nextStop_ = s.at;
            break;
        }
    }
    if (nextStop_ >= 0.f) {
        const float left = nextStop_ - stopMargin - progress_;
        // The speed from which planned braking just stops in time: 5 m left gives 4 m/s. The creep
        // floor keeps the bus moving until it is inside the volume.
        wanted = std::min(wanted, std::max(creep, std::sqrt(2.f * braking * std::max(0.f, left))));
        enter(State::Driving);
    } else {
        // Every stop served: pull up at the route's end.
        const float left = along_.back() - progress_;
        // Aims 2 m short of the end; from there on wanted is 0 and the full brake below holds the
        // bus.
        wanted = std::min(wanted, std::sqrt(2.f * braking * std::max(0.f, left - 2.f)));
        enter(left < 3.f ? State::Arrived : State::Driving);
    }

    const float error = wanted - speed;
    // Being 1 m/s too slow gives throttle 0.5, and 2 m/s too fast gives brake 0.5. Up to 0.6 m/s
    // too fast the bus just rolls, so the pedals do not alternate.
    if (wanted <= 0.05f) {
        hands.brake = 1.f;
    } else if (error > 0.f) {
        hands.throttle = std::clamp(0.15f + 0.35f * error, 0.f, 1.f);
    } else if (error < -0.6f) {
        hands.brake = std::clamp(-0.25f * error, 0.f, 1.f);
    }
    apply(car, hands);
}

// The next volume of the flight: the first air checkpoint still up, in the order of the section's objects, else
// the goal.
namespace {
eng::SceneObject* nextAirVolume(eng::SceneObject& section) {
    eng::SceneObject* goal = nullptr;
    for (eng::SceneObject* o : section.children()) {
        if (!o->activeInHierarchy()) continue;
        if (o->compareTag("AirCheckPoint")) return o;
        // Only remembered, since a checkpoint later among the children still comes before the
        // goal.
        if (!goal && o->compareTag("FinalAir")) goal = o;
    }
    return goal;
}
}  // namespace

void Autopilot::fly(DroneMovement& drone) {
    // The bot's hands are on the flying bus's controls now, not the keys' (a player bot's are on the keys).
    advice_ = Advice{};
    if (!advisory) {
        drone.readPlayerInput = false;
        // Zeroed at every step, so the early return below leaves the flying bus with neutral
        // controls.
        drone.climb = drone.forward = drone.lateral = drone.turn = 0.f;
    }
    eng::SceneObject* section = drone.object().parent();
    eng::SceneObject* target = section ? nextAirVolume(*section) : nullptr;
    if (!drone.takeOffComplete || !target) {
        enter(State::Waiting);
        return;
    }
    enter(State::Flying);
    const eng::Vec3 here = drone.transform().position();
    const eng::Vec3 there = target->transform.position();
    const eng::Vec3 to = flat(there - here);
    const eng::Vec3 ahead = flat(drone.transform().forward());
    const float off = std::atan2(ahead.x * to.z - ahead.z * to.x, glm::dot(ahead, to));  // positive: target left
    // Full ahead when lined up, easing off to turn; slower when close so that the turn in stays tight.
    const float distance = glm::length(to);
    const float lined = std::clamp(1.f - std::fabs(off) / 0.6f, 0.f, 1.f);
    // The sign flips because off is positive to the left and turn positive to the right: 0.2
    // radians left gives -0.5.
    const float turn = std::clamp(-off * flightTurnGain, -1.f, 1.f);
    const float climb = std::clamp((there.y - here.y) * flightClimbGain, -1.f, 1.f);
    // From 0.6 radians off, lined is 0 and the bus only turns. Lined up at 15 m it gets 0.6, and
    // never below 0.35, so it still reaches the volume.
    const float forward = lined * std::clamp(distance / 25.f, 0.35f, 1.f);
    advice_.flying = true;
    advice_.turn = turn;
    advice_.forward = forward;
    if (advisory) return;
    drone.turn = turn;
    drone.climb = climb;
    drone.forward = forward;
}

}  // namespace runner
