/*
 * Fills the driving read-outs at intervals of refreshSeconds, and at once after a gear change.
 * Refresh does the work: it hides the panels while the road bus is away, reads speed and gear from
 * the bus, picks the next goal from the markers gathered in start, and measures the way to it
 * along the level's route. The bus's last place on that route is kept between refreshes, so that
 * the next search stays near it.
 */
#include "mission/drive_hud.h"

#include "mission/game_manager.h"
#include "mission/passenger_behavior.h"
#include "mission/route_aids.h"
#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/math.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"
#include "state/keys.h"
#include "state/mode.h"

#include <cmath>
#include <cstdio>

ENG_REGISTER(DriveHud)

void DriveHud::bind(eng::ClassBuilder<DriveHud>& b) {
    b.field("SpeedText", &DriveHud::SpeedText)
        .field("GearText", &DriveHud::GearText)
        .field("StatusText", &DriveHud::StatusText)
        .field("GoalText", &DriveHud::GoalText)
        .field("StartEngineButton", &DriveHud::StartEngineButton)
        .field("refreshSeconds", &DriveHud::refreshSeconds)
        .field("goal", &DriveHud::goal)
        .field("goalDistance", &DriveHud::goalDistance)
        .field("arrow", &DriveHud::arrow)
        .field("onBoard", &DriveHud::onBoard)
        .op("Refresh", &DriveHud::Refresh)
        .op("GearUp", &DriveHud::GearUp)
        .op("GearDown", &DriveHud::GearDown);
}

namespace {

// Cash with thousands apart: 12500 -> "12,500".
std::string grouped(int v) {
    // Widened before the sign is changed, because the lowest int has no positive counterpart in an
    // int.
    std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: for 12500 at i =
        // 2, 5 - 2 = 3.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string distanceText(float m) {
    char buf[32];
    if (m >= 1000.f) {
        std::snprintf(buf, sizeof buf, "%.1f km", static_cast<double>(m) / 1000.0);
    } else {
        // Rounded to 5 m to keep the figure steady: 37 m gives 7.4, rounded to 7, so "35 m". Just
        // below the kilometre, 998 m reads "1000 m".
        std::snprintf(buf, sizeof buf, "%d m", static_cast<int>(std::lround(m / 5.f) * 5));
    }
    return buf;
}

}  // namespace

const char* DriveHud::arrowFor(float degrees) {
    // Eight sectors of 45 degrees, straight ahead in the middle of the first.
    static const char* const kArrows[8] = {"\u2191", "\u2197", "\u2192", "\u2198",
                                           "\u2193", "\u2199", "\u2190", "\u2196"};
    // fmod keeps the sign, so -30 stays -30 and becomes 330 by the next line.
    float d = std::fmod(degrees, 360.f);
    if (d < 0.f) d += 360.f;
    // Half a sector is added to centre the arrows: 330 gives 352.5 / 45, sector 7, ahead to the
    // left. 350 gives 372.5 / 45, sector 8, which the remainder turns into 0, straight ahead.
    const int sector = static_cast<int>(std::floor((d + 22.5f) / 45.f)) % 8;
    return kArrows[sector];
}

std::string DriveHud::goalFor(const std::string& name) {
    // Tests the beginning of the object's name, so numbered stops match too; renaming a stop in a
    // scene changes its text here.
    if (name.starts_with("PickUp")) return "Pick up the passengers";
    if (name.starts_with("Final")) return "Drive to the final stop";
    if (name.starts_with("FuelStop")) return "Call at the fuel station";
    if (name.starts_with("WashStop")) return "Call at the bus wash";
    if (name.starts_with("Workshop")) return "Call at the workshop";
    if (name.starts_with("Bay")) return "Park in the marked bay";
    return "Drive to the next stop";
}

// Returns how far along the route, in metres from its first point, the spot nearest to q lies.
// Height is ignored. A route of fewer than two points gives 0.
float DriveHud::arcAlong(const std::vector<eng::Vec3>& route, eng::Vec3 q, float hint) {
    float best = 1e30f, bestArc = 0.f, cum = 0.f;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        const eng::Vec2 a(route[i].x, route[i].z), b(route[i + 1].x, route[i + 1].z), p(q.x, q.z), ab = b - a;
        const float len = glm::length(ab);
        // Clamping keeps the nearest spot on the leg itself; a leg of no length counts as its
        // starting point.
        const float t = len > 0.f ? std::clamp(glm::dot(p - a, ab) / (len * len), 0.f, 1.f) : 0.f;
        const float arc = cum + t * len;
        float score = glm::length(p - (a + ab * t));
        // A bus moves on from where it was: a leg far along the road from there counts as farther away.
        if (hint >= 0.f) score += 0.5f * std::max(0.f, std::fabs(arc - hint) - 40.f);
        if (score < best) {
            best = score;
            bestArc = arc;
        }
        cum += len;
    }
    return bestArc;
}

void DriveHud::start() {
    // Every level's marker, switched off or not: the running level is chosen later, as it starts.
    markers_.clear();
    for (eng::SceneObject* root : eng::engine().roots()) {
        for (NextStopMarker* m : root->getComponentsInChildren<NextStopMarker>(true)) markers_.emplace_back(m);
    }
    Refresh();
}

void DriveHud::update() {
    untilRefresh_ -= eng::time::deltaTime();
    if (untilRefresh_ > 0.f) return;
    // Set afresh rather than added to, so a long frame is followed by one refresh and not by
    // several in a row.
    untilRefresh_ = refreshSeconds;
    Refresh();
}

namespace {

eng::CarController* playerCar() {
    // Null when the manager, the bus or its controller is missing; callers test the result.
    GameManager* gm = GameManager::Instance.get();
    eng::SceneObject* bus = gm ? gm->Player.get() : nullptr;
    return bus ? bus->getComponent<eng::CarController>() : nullptr;
}

}  // namespace

void DriveHud::GearUp() {
    if (eng::CarController* car = playerCar()) car->GearUp();
    // Shows the new gear at once instead of at the next interval.
    Refresh();
}

void DriveHud::GearDown() {
    if (eng::CarController* car = playerCar()) car->ShiftDown();
    Refresh();
}

void DriveHud::Refresh() {
    GameManager* gm = GameManager::Instance.get();
    eng::SceneObject* bus = gm ? gm->Player.get() : nullptr;
    eng::CarController* car = playerCar();

    // The read-outs are the road bus's: while it is put away (a flying section) they give way to the flight.
    const bool onRoad = bus && bus->activeInHierarchy();
    for (eng::Text* t : {SpeedText.get(), StatusText.get(), GoalText.get()}) {
        // Switches the panel around a text. A text directly under the HUD is left out, since
        // switching off its parent would switch off this component's own object.
        if (eng::SceneObject* panel = t ? t->object().parent() : nullptr; panel && panel != &object()) {
            panel->setActive(onRoad);
        }
    }
    if (!onRoad) {
        if (StartEngineButton) StartEngineButton->setActive(false);
        return;
    }

    // Speed and gear.
    if (car) {
        // The absolute value, so reversing at -12.4 reads "12 km/h".
        if (SpeedText) SpeedText->setText(std::to_string(std::lround(std::fabs(car->forwardSpeedKmh()))) + " km/h");
        const int g = car->gear();
        // Below 0 is reverse and 0 neutral; forward gears show "D" in automatic and their number
        // otherwise.
        std::string gear = g < 0 ? "R" : g == 0 ? "N" : eng::VehiclePackage::automaticGear ? "D" : std::to_string(g);
        if (GearText) GearText->setText(gear);
        if (StartEngineButton) StartEngineButton->setActive(!car->engineRunning());
    }

    // The goal: the next stop still to serve in the running level, or the bay in a parking level.
    eng::SceneObject* target = nullptr;
    std::string targetName;
    for (const eng::Ref<NextStopMarker>& m : markers_) {
        // The first active marker with an active stop wins, and its stops are tried in list order,
        // so that order decides which goal is shown first.
        if (!m || !m->object().activeInHierarchy()) continue;
        for (const eng::ObjRef& s : m->stops) {
            if (s && s->activeInHierarchy()) {
                target = s.get();
                targetName = s->name;
                break;
            }
        }
        if (target) break;
    }
    const Mode mode = modes::current();
    // Parking levels are looked at when no marker has given a goal.
    if (!target && gm && (mode == Mode::Parking || mode == Mode::LotParking)) {
        if (eng::ObjRef* level = eng::at(gm->LevelsParking, handover::LevelIndex, "LevelsParking")) {
            if (*level) {
                if (eng::SceneObject* bay = (*level)->find("Bay"); bay && bay->activeInHierarchy()) {
                    target = bay;
                    targetName = "Bay";
                }
            }
        }
    }
    if (target && bus) {
        const eng::Vec3 to = target->transform.position() - bus->transform.position();
        const float straight = std::sqrt(to.x * to.x + to.z * to.z);
        // Along the road to the goal, as the bus must drive it; never less than the straight line, which it is
        // off the road.
        eng::SceneObject* level = target->parent();
        // The route points are read once per level and kept; points moved later in the same level
        // are not noticed.
        if (!routeOf_ || routeOf_.get() != level) {
            routeOf_ = level ? level->ref() : eng::ObjRef();
            route_.clear();
            if (eng::SceneObject* r = level ? level->find("Route") : nullptr) {
                for (eng::SceneObject* p : r->children()) route_.push_back(p->transform.position());
            }
            // -1 means no earlier place on this route, so the first search runs without a hint.
            busArc_ = -1.f;
        }
        if (route_.size() >= 2) {
            busArc_ = arcAlong(route_, bus->transform.position(), busArc_);
            const float goalArc = arcAlong(route_, target->transform.position());
            // With the bus at arc 120 and the goal at 480 the way is 360 m, even if the straight
            // line is 250 m.
            goalDistance = std::max(std::fabs(goalArc - busArc_), straight);
        } else {
            goalDistance = straight;
        }
        const eng::Vec3 fwd = bus->transform.forward();
        const float ahead = std::atan2(fwd.x, fwd.z);
        const float where = std::atan2(to.x, to.z);
        // Both angles run from +z towards +x, and 57.29578 turns radians into degrees. A bus
        // facing +z with its goal towards +x gets 90, the arrow to the right.
        arrow = arrowFor((where - ahead) * 57.29578f);
        goal = goalFor(targetName);
    } else {
        goalDistance = -1.f;
        arrow.clear();
        goal.clear();
    }
    if (GoalText) {
        // An empty goal stands for no target, so the distance of -1 is not turned into text.
        GoalText->setText(goal.empty() ? std::string() : arrow + "  " + goal + "   " + distanceText(goalDistance));
        GoalText->object().setActive(!goal.empty());
    }

    // Passengers ride from the served pick-up stop to the final stop.
    onBoard = 0;
    if (target && !targetName.starts_with("PickUp") && !targetName.starts_with("Bay")) {
        eng::SceneObject* level = target->parent();
        if (eng::SceneObject* crowd = level ? level->find("Passengers") : nullptr) {
            onBoard = static_cast<int>(crowd->getComponentsInChildren<PassengerBehavior>(true).size());
        }
    }

    if (StatusText) {
        std::string status = "$ " + grouped(eng::prefs().getInt(keys::kCash));
        // The fill is a fraction: 0.756 reads "Fuel 76%".
        if (gm && gm->FuelIcon) status += "\nFuel " + std::to_string(std::lround(gm->FuelIcon->fillAmount() * 100.f)) + "%";
        if (mode == Mode::City || mode == Mode::Offroad) status += "\nOn board " + std::to_string(onBoard);
        StatusText->setText(status);
    }
}
