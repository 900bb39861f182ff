// The driver bot in a slalom level: it steers the arcade vehicle at the next
// pick-up not yet taken, in the order the level lists them, through the
// vehicle's player input (the same 2-D value the move action gives), slows
// for sharp turns, and keeps its hands off before the clock starts and after
// the level has ended.
#include "app/runner/autopilot.h"

#include "common/collectable.h"
#include "platform/core/engine.h"
#include "slalom/game_manager_slalom.h"
#include "slalom/vehicle.h"
#include "slalom/vehicle_player_input.h"

#include <algorithm>
#include <cmath>

namespace runner {
namespace {

eng::Vec3 flat(eng::Vec3 v) { return eng::Vec3(v.x, 0.f, v.z); }

}  // namespace

bool Autopilot::driveSlalom() {
    GameManagerSlalom* gm = GameManagerSlalom::Instance.get();
    if (!gm) return false;
    eng::SceneObject* root = gm->player.get();
    Vehicle* vehicle = root ? root->getComponentInChildren<Vehicle>() : nullptr;
    VehiclePlayerInput* hands = root ? root->getComponentInChildren<VehiclePlayerInput>() : nullptr;
    CollectableManager* pickups = gm->collectableManager.get();
    if (!vehicle || !hands || !pickups) {
        enter(State::NoLevel);
        return true;
    }
    bus_ = vehicle->object().ref();
    if (gm->isGameOver) {
        advice_ = Advice{};
        if (state_ != State::Arrived && !advisory) hands->OnMove(eng::Vec2(0.f));
        enter(State::Arrived);
        return true;
    }
    Countdown* clock = gm->countdown.get();
    if (clock && !clock->isRunning) {
        advice_ = Advice{};
        if (!advisory) hands->OnMove(eng::Vec2(0.f));
        enter(State::Waiting);
        return true;
    }
    eng::SceneObject* target = nullptr;
    int left = 0;
    for (const eng::Ref<Collectable>& c : pickups->collectables) {
        const Collectable* p = c.get();
        if (!p || p->collected || !p->object().activeInHierarchy()) continue;
        if (!target) target = &p->object();
        ++left;
    }
    if (!target) {
        advice_ = Advice{};
        if (!advisory) hands->OnMove(eng::Vec2(0.f));
        enter(State::Arrived);
        return true;
    }
    enter(State::Driving);

    const eng::Transform& t = vehicle->transform();
    const eng::Vec3 pos = flat(t.position());
    const eng::Vec3 fwd = glm::normalize(flat(t.forward()) + eng::Vec3(1e-6f, 0.f, 0.f));
    const eng::Vec3 right(fwd.z, 0.f, -fwd.x);
    const eng::Vec3 to = flat(target->transform.position()) - pos;
    const float distance = glm::length(to);
    const float angle = std::atan2(glm::dot(to, right), glm::dot(to, fwd));
    const float speed = vehicle->ForwardSpeed();
    progress_ = static_cast<float>(pickups->amount - left);

    // Steering: the yaw rate follows speed, so ask for the turn that points at the pick-up within a fraction
    // of a second, reversed when rolling backwards.
    const VehicleStats& stats = vehicle->FinalStats();
    const float ratePerInput = std::max(0.1f, stats.SteeringPower * std::fabs(speed) * 0.075f);
    float steer = std::clamp(angle * 2.5f / std::min(ratePerInput, stats.SteeringPower), -1.f, 1.f);
    if (speed < -0.5f) steer = -steer;

    // Speed: fast on the straights, slower into a sharp turn or close to a pick-up off to the side.
    const float turnable = stats.SteeringPower > 0.f ? std::fabs(angle) / stats.SteeringPower : 0.f;
    float wanted = cruiseSlalom;
    if (std::fabs(angle) > 0.35f) wanted = std::max(slowSlalom, cruiseSlalom * (1.f - std::min(1.f, turnable)));
    if (distance < 6.f && std::fabs(angle) > 0.6f) wanted = slowSlalom;
    const float throttle = std::clamp((wanted - speed) * 0.4f, -1.f, 1.f);
    advice_ = Advice{};
    advice_.throttle = std::max(throttle, 0.f);
    advice_.brake = std::max(-throttle, 0.f);
    advice_.steer = steer;
    advice_.speed = speed;
    // A player bot turns the advice into keys.
    if (!advisory) hands->OnMove(eng::Vec2(steer, throttle));
    return true;
}

}  // namespace runner
